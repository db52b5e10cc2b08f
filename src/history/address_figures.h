#pragma once

// What an address's recorded tests say about it for one server: how often it
// was clean, when, how fast lately, and whether it has held up ("stable":
// clean in each of its last k tests, and tested at least k times, so one lucky
// test is never stable).

#include <QDateTime>
#include <QList>
#include <QString>

namespace mosswick::history {

struct AddressTest {
    qint64 atMs = 0; // when the run started, ms since the epoch (UTC)
    bool clean = false;
    int delayMs = 0; // when clean
};

struct FigureRules {
    int stableAfter = 3; // k: the last k tests all clean
    int medianOf = 5;    // the median delay over the last this-many clean tests
};

struct AddressFigures {
    QString ip;
    int probed = 0;
    int clean = 0;
    QDateTime firstClean; // invalid when never clean
    QDateTime lastClean;
    QDateTime lastTested;
    int medianDelayMs = 0; // of the recent clean tests; middle two averaged, truncated
    int jitterMs = 0;      // mean change between those tests, oldest to newest
    bool stable = false;
    // Tested only on other networks than the one the figures were asked
    // from (or before networks were recorded): they say little about it.
    bool otherNetwork = false;
};

// Sums up one address's tests as they are read, newest first, keeping no
// list of them: counts, times, the recent clean delays and the run of clean
// tests since the newest.
class AddressTally
{
public:
    explicit AddressTally(const FigureRules &rules = {});
    void add(const AddressTest &test); // each older than the one before
    AddressFigures figures(const QString &ip) const;

private:
    FigureRules m_rules;
    int m_probed = 0;
    int m_clean = 0;
    int m_cleanSinceNewest = 0; // clean tests before the newest failure
    bool m_failedYet = false;
    qint64 m_newestMs = 0;
    qint64 m_firstCleanMs = 0;
    qint64 m_lastCleanMs = 0;
    QList<int> m_recentDelays; // newest first, at most rules.medianOf
};

// `newestFirst`: the address's tests, newest first.
AddressFigures figuresOf(const QString &ip, const QList<AddressTest> &newestFirst, const FigureRules &rules);

// Best first: clean ones measured on this network before those measured only
// on others, then stable ones, then by median delay; never-clean ones last.
// Ties go to the more often clean, then to the lower address.
bool rankedBefore(const AddressFigures &a, const AddressFigures &b);

} // namespace mosswick::history
