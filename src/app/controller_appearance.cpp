// Appearance: the eleven effect flags, the presets, and the frame-rate cap.

#include "app/controller.h"

#include "app/effect_switches.h"
#include "app/fps.h"

namespace mosswick {

namespace {

struct Preset {
    const char *name;
    std::array<bool, 10> flags; // in fxValues order
};

constexpr std::array<Preset, 3> kPresets{{
    {"original", {true, true, true, true, true, true, true, true, true, false}},
    {"balanced", {false, true, true, true, false, true, true, false, false, true}},
    {"performance", {false, false, false, false, false, false, false, false, false, true}},
}};

} // namespace

std::array<std::pair<const char *, bool>, 10> AppController::fxValues() const
{
    return {{{"anim", m_fx.anim},
             {"blobs", m_fx.blobs},
             {"washes", m_fx.washes},
             {"dockBlur", m_fx.dockBlur},
             {"buttonFlow", m_fx.buttonFlow},
             {"ringGlow", m_fx.ringGlow},
             {"rowAnim", m_fx.rowAnim},
             {"rich", m_fx.rich},
             {"glowBlur", m_fx.glowBlur},
             {"halfRes", m_fx.halfRes}}};
}

QVariantMap AppController::fxValuesMap() const
{
    QVariantMap map;
    for (const auto &[key, on] : fxValues())
        map.insert(QString::fromLatin1(key), on);
    return map;
}

QString AppController::uiPreset() const
{
    const auto current = fxValues();
    for (const Preset &preset : kPresets) {
        bool same = true;
        for (size_t i = 0; i < current.size() && same; ++i)
            same = current[i].second == preset.flags[i];
        if (same)
            return QString::fromLatin1(preset.name);
    }
    return QStringLiteral("custom");
}

void AppController::setFx(const QVariantMap &given)
{
    const std::pair<const char *, bool *> arguments[] = {
        {"anim", &m_fx.anim},         {"blobs", &m_fx.blobs},          {"washes", &m_fx.washes},
        {"dockBlur", &m_fx.dockBlur}, {"buttonFlow", &m_fx.buttonFlow}, {"ringGlow", &m_fx.ringGlow},
        {"rowAnimations", &m_fx.rowAnim}, {"richShadows", &m_fx.rich}, {"glowBlur", &m_fx.glowBlur},
        {"halfRes", &m_fx.halfRes},   {"liteRows", &m_fx.liteRows},
    };
    for (const auto &[name, flag] : arguments) {
        const auto it = given.constFind(QString::fromLatin1(name));
        if (it != given.constEnd())
            *flag = it->toBool();
    }
    saveFx();
    notify();
}

void AppController::applyPreset(const QString &name)
{
    for (const Preset &preset : kPresets) {
        if (name != QLatin1String(preset.name))
            continue;
        const auto &f = preset.flags;
        m_fx = FxFlags{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], m_fx.liteRows};
        saveFx();
        notify();
        return;
    }
}

void AppController::saveFx()
{
    m_prefs.merge({
        {"aurora_anim", m_fx.anim},
        {"fx_blobs", m_fx.blobs},
        {"fx_washes", m_fx.washes},
        {"fx_dock_blur", m_fx.dockBlur},
        {"fx_button_flow", m_fx.buttonFlow},
        {"fx_ring_glow", m_fx.ringGlow},
        {"fx_row_anim", m_fx.rowAnim},
        {"fx_rich_shadows", m_fx.rich},
        {"fx_glow_blur", m_fx.glowBlur},
        {"fx_half_res", m_fx.halfRes},
        {"fx_lite_rows", m_fx.liteRows},
    });
    EffectSwitches::instance()->set(m_fx.rich, m_fx.liteRows);
}

void AppController::setFpsLimit(int fps)
{
    m_fpsLimit = fps;
    m_prefs.merge({{"fps_limit", fps}});
    applyFpsLimit(fps); // not awaited: the host answers in its own time
    notify();
}

} // namespace mosswick
