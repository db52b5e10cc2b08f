#pragma once

// Two effect switches held process-wide, so controls deep in the view tree can
// read them without a reference to the controller. Only the controller writes
// them: when preferences load and whenever the effect flags are saved.

#include <QObject>

namespace mosswick {

class EffectSwitches : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool richShadows READ richShadows NOTIFY changed)
    Q_PROPERTY(bool liteRows READ liteRows NOTIFY changed)

public:
    static EffectSwitches *instance();

    bool richShadows() const { return m_richShadows; }
    bool liteRows() const { return m_liteRows; }
    void set(bool richShadows, bool liteRows);

signals:
    void changed();

private:
    bool m_richShadows = true;
    bool m_liteRows = true;
};

// Plain reads for C++ painters.
inline bool globalRichShadows() { return EffectSwitches::instance()->richShadows(); }
inline bool globalLiteRows() { return EffectSwitches::instance()->liteRows(); }

} // namespace mosswick
