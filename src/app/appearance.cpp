#include "app/appearance.h"

#include "app/effect_switches.h"

namespace mosswick {

namespace {

struct PresetFlags {
    Preset preset;
    const char *key;
    FxFlags flags; // liteRows is not part of a preset
};

const std::array<PresetFlags, 3> kPresets{{
    {Preset::Original, "original", {true, true, true, true, true, true, true, true, true, false}},
    {Preset::Balanced, "balanced", {false, true, true, true, false, true, true, false, false, true}},
    {Preset::Performance, "performance", {false, false, false, false, false, false, false, false, false, true}},
}};

bool samePresetFlags(const FxFlags &a, const FxFlags &b)
{
    for (const FxFlagSpec &flag : kFxFlags)
        if (flag.inPresets && a.*flag.member != b.*flag.member)
            return false;
    return true;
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
    EffectSwitches::instance()->set(m_fx.rich, m_fx.liteRows);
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
    for (const PresetFlags &known : kPresets)
        if (samePresetFlags(m_fx, known.flags))
            return known.preset;
    return Preset::Custom;
}

void Appearance::setFx(const QVariantMap &given)
{
    for (const FxFlagSpec &flag : kFxFlags) {
        const auto it = given.constFind(QString::fromLatin1(flag.name));
        if (it != given.constEnd())
            m_fx.*flag.member = it->toBool();
    }
    save();
    emit changed();
}

void Appearance::applyPreset(Preset preset)
{
    for (const PresetFlags &known : kPresets) {
        if (known.preset != preset)
            continue;
        for (const FxFlagSpec &flag : kFxFlags)
            if (flag.inPresets)
                m_fx.*flag.member = known.flags.*flag.member;
        save();
        emit changed();
        return;
    }
}

void Appearance::applyPreset(const QString &key)
{
    for (const PresetFlags &known : kPresets)
        if (key == QLatin1String(known.key))
            applyPreset(known.preset);
}

void Appearance::save()
{
    PrefEntries entries;
    for (const FxFlagSpec &flag : kFxFlags)
        entries.emplace_back(flag.prefKey, m_fx.*flag.member);
    m_prefs.merge(entries);
    EffectSwitches::instance()->set(m_fx.rich, m_fx.liteRows);
}

void Appearance::setFpsLimit(int fps)
{
    m_fpsCap = fpsCapFrom(fps);
    m_prefs.merge({{"fps_limit", int(m_fpsCap)}});
    applyCap();
    emit changed();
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
