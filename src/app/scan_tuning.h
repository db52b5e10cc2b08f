#pragma once

// What a scan does after the three-probe test, and how its list is ordered:
// extra rounds over the clean addresses (loss and jitter, as the command
// line's --rounds), a download from the best few (MB/s, as --speed), and the
// order of the list, which "Copy top 5" and the builder follow. Kept in the
// preferences; the defaults leave the scan as it always was.

#include "app/prefs_store.h"

#include <QObject>

namespace mosswick {

class ScanTuning : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rounds READ rounds WRITE setRounds NOTIFY changed)
    // 0: no speed test.
    Q_PROPERTY(int speedCount READ speedCount WRITE setSpeedCount NOTIFY changed)
    Q_PROPERTY(mosswick::ScanTuning::Order order READ order WRITE setOrder NOTIFY changed)
    Q_PROPERTY(int mostRounds READ mostRounds CONSTANT)
    Q_PROPERTY(int mostSpeedTests READ mostSpeedTests CONSTANT)

public:
    enum class Order { Delay, Speed, Stability };
    Q_ENUM(Order)

    static constexpr int kMostRounds = 10;
    static constexpr int kMostSpeedTests = 20;

    ScanTuning(const PrefsStore &prefs, QObject *parent = nullptr);

    void load(const Json &prefs);

    int rounds() const { return m_rounds; }
    int speedCount() const { return m_speedCount; }
    Order order() const { return m_order; }
    int mostRounds() const { return kMostRounds; }
    int mostSpeedTests() const { return kMostSpeedTests; }
    void setRounds(int rounds);
    void setSpeedCount(int count);
    void setOrder(Order order);

signals:
    void changed();
    void orderChanged();

private:
    void save() const;

    const PrefsStore &m_prefs;
    int m_rounds = 0;
    int m_speedCount = 0;
    Order m_order = Order::Delay;
};

} // namespace mosswick
