/*
 * Holds the post-scan tuning: values are read from the preferences with each one clamped, and all
 * three are written back on every change. Each setter ignores a value it already has, then saves,
 * then emits changed. Only setOrder also emits orderChanged, which is what a listener connects to
 * in order to re-rank a list.
 */
#include "app/scan_tuning.h"

#include <algorithm>

namespace mosswick {

namespace {

// A missing key or a non-integer value gives 0, and any other value is clamped to [0, most]: with
// most 10, 25 gives 10 and -3 gives 0.
int boundedPref(const Json &prefs, const char *key, int most)
{
    const auto it = prefs.find(key);
    if (it == prefs.end() || !it->is_number_integer())
        return 0;
    return int(std::clamp<long long>(it->get<long long>(), 0, most));
}

} // namespace

ScanTuning::ScanTuning(const PrefsStore &prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
{
}

void ScanTuning::load(const Json &prefs)
{
    m_rounds = boundedPref(prefs, "extra_rounds", kMostRounds);
    m_speedCount = boundedPref(prefs, "speed_best", kMostSpeedTests);
    // Stability is the last enumerator, so the clamp keeps the stored number inside the enum's
    // range.
    m_order = Order(boundedPref(prefs, "list_order", int(Order::Stability)));
    // Loading emits changed but does not save.
    emit changed();
}

void ScanTuning::setRounds(int rounds)
{
    rounds = std::clamp(rounds, 0, kMostRounds);
    if (rounds == m_rounds)
        return;
    m_rounds = rounds;
    save();
    emit changed();
}

void ScanTuning::setSpeedCount(int count)
{
    count = std::clamp(count, 0, kMostSpeedTests);
    if (count == m_speedCount)
        return;
    m_speedCount = count;
    save();
    emit changed();
}

void ScanTuning::setOrder(Order order)
{
    // A new order is also bounded here, because this setter does not clamp.
    if (order == m_order || int(order) < 0 || int(order) > int(Order::Stability))
        return; // QML can hand in any number
    m_order = order;
    save();
    emit changed();
    emit orderChanged();
}

void ScanTuning::save() const
{
    m_prefs.merge({{"extra_rounds", m_rounds}, {"speed_best", m_speedCount}, {"list_order", int(m_order)}});
}

} // namespace mosswick
