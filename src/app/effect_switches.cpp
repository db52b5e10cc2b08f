#include "app/effect_switches.h"

namespace mosswick {

EffectSwitches *EffectSwitches::instance()
{
    static EffectSwitches switches;
    return &switches;
}

void EffectSwitches::set(bool richShadows, bool liteRows)
{
    if (richShadows == m_richShadows && liteRows == m_liteRows)
        return;
    m_richShadows = richShadows;
    m_liteRows = liteRows;
    emit changed();
}

} // namespace mosswick
