#pragma once

#include <QQuickItem>

namespace mosswick {

// Setter body of a painted item's input: stores a changed value and schedules
// a repaint. Returns whether it changed, so the caller emits its signal.
template<typename T>
bool assignAndRepaint(QQuickItem *item, T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    item->update();
    return true;
}

} // namespace mosswick
