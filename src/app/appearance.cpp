#include "app/appearance.h"

namespace mosswick {

namespace {

// One row of the effect table, as the code walks it.
struct FxFlagSpec {
    bool FxFlags::*member;
    const char *prefKey;
    void (Appearance::*changed)();
    bool inPresets;
    std::array<bool, 3> presets; // Original, Balanced, Performance
};

#define MOSSWICK_FX_SPEC(name, Name, key, byDefault, inPresets, original, balanced, performance)                        \
    FxFlagSpec{&FxFlags::name, key, &Appearance::name##Changed, inPresets, {original, balanced, performance}},

const std::array kFxFlags{MOSSWICK_EFFECT_FLAGS(MOSSWICK_FX_SPEC)};

struct PresetKey {
    Preset preset;
    const char *key;
};

// In the order of the table's preset columns.
constexpr std::array<PresetKey, 3> kPresets{{
    {Preset::Original, "original"},
    {Preset::Balanced, "balanced"},
    {Preset::Performance, "performance"},
}};

Preset presetOf(const FxFlags &fx)
{
    for (size_t p = 0; p < kPresets.size(); ++p) {
        bool matches = true;
        for (const FxFlagSpec &flag : kFxFlags)
            matches = matches && (!flag.inPresets || fx.*flag.member == flag.presets[p]);
        if (matches)
            return kPresets[p].preset;
    }
    return Preset::Custom;
}

} // namespace

Appearance::Appearance(const PrefsStore &prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
{
}

void Appearance::load(const Json &prefs)
{
    for (const FxFlagSpec &flag : kFxFlags) {
        const auto it = prefs.find(flag.prefKey);
        if (it != prefs.end() && it->is_boolean())
            m_fx.*flag.member = it->get<bool>();
    }
    const auto fps = prefs.find("fps_limit");
    m_fpsCap = fps != prefs.end() && fps->is_number_integer() ? fpsCapFrom(fps->get<long long>()) : FpsCap::max;
}

void Appearance::setFrameRateHost(FrameRateHost *host)
{
    m_host = host;
    applyCap();
}

int Appearance::fpsOption() const
{
    for (size_t i = 0; i < kFpsOptions.size(); ++i)
        if (kFpsOptions[i] == m_fpsCap)
            return int(i);
    return 0;
}

Preset Appearance::preset() const
{
    return presetOf(m_fx);
}

void Appearance::setFlag(bool FxFlags::*member, bool on)
{
    if (m_fx.*member == on)
        return;
    const FxFlags before = m_fx;
    m_fx.*member = on;
    commit(before);
}

void Appearance::applyPreset(Preset preset)
{
    for (size_t p = 0; p < kPresets.size(); ++p) {
        if (kPresets[p].preset != preset)
            continue;
        const FxFlags before = m_fx;
        for (const FxFlagSpec &flag : kFxFlags)
            if (flag.inPresets)
                m_fx.*flag.member = flag.presets[p];
        commit(before);
        return;
    }
}

void Appearance::applyPreset(const QString &key)
{
    for (const PresetKey &known : kPresets)
        if (key == QLatin1String(known.key))
            applyPreset(known.preset);
}

void Appearance::commit(const FxFlags &before)
{
    PrefEntries entries;
    for (const FxFlagSpec &flag : kFxFlags)
        entries.emplace_back(flag.prefKey, m_fx.*flag.member);
    m_prefs.merge(entries);

    for (const FxFlagSpec &flag : kFxFlags)
        if (before.*flag.member != m_fx.*flag.member)
            emit(this->*flag.changed)();
    if (presetOf(before) != presetOf(m_fx))
        emit presetChanged();
}

void Appearance::setFpsLimit(int fps)
{
    const int optionBefore = fpsOption();
    const FpsCap cap = fpsCapFrom(fps);
    const bool changed = cap != m_fpsCap;
    m_fpsCap = cap;
    m_prefs.merge({{"fps_limit", int(m_fpsCap)}});
    applyCap();
    if (changed)
        emit fpsLimitChanged();
    if (fpsOption() != optionBefore)
        emit fpsOptionChanged();
}

void Appearance::chooseFpsOption(int index)
{
    if (index >= 0 && index < int(kFpsOptions.size()))
        setFpsLimit(int(kFpsOptions[size_t(index)]));
}

void Appearance::applyCap()
{
    if (m_host)
        m_host->setFrameRateCap(m_fpsCap);
}

} // namespace mosswick
