#pragma once

// The appearance settings: eleven effect flags, the presets built from them
// and the frame-rate cap. Every change is saved before the views hear of it.

#include "app/frame_rate_host.h"
#include "app/prefs_store.h"
#include "app/view_kinds.h"

#include <QObject>
#include <QVariantMap>

#include <array>

namespace mosswick {

// Effect flags, in the order of the presets table and of the preferences.
struct FxFlags {
    bool anim = true;
    bool blobs = true;
    bool washes = true;
    bool dockBlur = true;
    bool buttonFlow = true;
    bool ringGlow = true;
    bool rowAnim = true;
    bool rich = true;
    bool glowBlur = true;
    bool halfRes = false;
    bool liteRows = true;

    friend bool operator==(const FxFlags &, const FxFlags &) = default;
};

// One flag: where it lives, its preference key, and its one name for views
// (the property, and the key setFx takes).
struct FxFlagSpec {
    bool FxFlags::*member;
    const char *prefKey;
    const char *name;
    bool inPresets; // liteRows is chosen apart from the presets
};

inline constexpr std::array<FxFlagSpec, 11> kFxFlags{{
    {&FxFlags::anim, "aurora_anim", "anim", true},
    {&FxFlags::blobs, "fx_blobs", "blobs", true},
    {&FxFlags::washes, "fx_washes", "washes", true},
    {&FxFlags::dockBlur, "fx_dock_blur", "dockBlur", true},
    {&FxFlags::buttonFlow, "fx_button_flow", "buttonFlow", true},
    {&FxFlags::ringGlow, "fx_ring_glow", "ringGlow", true},
    {&FxFlags::rowAnim, "fx_row_anim", "rowAnimations", true},
    {&FxFlags::rich, "fx_rich_shadows", "richShadows", true},
    {&FxFlags::glowBlur, "fx_glow_blur", "glowBlur", true},
    {&FxFlags::halfRes, "fx_half_res", "halfRes", true},
    {&FxFlags::liteRows, "fx_lite_rows", "liteRows", false},
}};

class Appearance : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool anim READ anim NOTIFY changed)
    Q_PROPERTY(bool blobs READ blobs NOTIFY changed)
    Q_PROPERTY(bool washes READ washes NOTIFY changed)
    Q_PROPERTY(bool dockBlur READ dockBlur NOTIFY changed)
    Q_PROPERTY(bool buttonFlow READ buttonFlow NOTIFY changed)
    Q_PROPERTY(bool ringGlow READ ringGlow NOTIFY changed)
    Q_PROPERTY(bool rowAnimations READ rowAnimations NOTIFY changed)
    Q_PROPERTY(bool richShadows READ richShadows NOTIFY changed)
    Q_PROPERTY(bool glowBlur READ glowBlur NOTIFY changed)
    Q_PROPERTY(bool halfRes READ halfRes NOTIFY changed)
    Q_PROPERTY(bool liteRows READ liteRows NOTIFY changed)
    Q_PROPERTY(mosswick::Presets::Preset preset READ preset NOTIFY changed)
    Q_PROPERTY(int fpsLimit READ fpsLimit NOTIFY changed)
    // The cap as an option of the selector "Max", "60", "30".
    Q_PROPERTY(int fpsOption READ fpsOption NOTIFY changed)

public:
    // The selector's options, in its order.
    static constexpr std::array<FpsCap, 3> kFpsOptions{FpsCap::max, FpsCap::fps60, FpsCap::fps30};

    explicit Appearance(const PrefsStore &prefs, QObject *parent = nullptr);

    // Reads the flags and the cap from stored preferences (missing keys keep
    // their defaults) and sets the process-wide switches.
    void load(const Json &prefs);
    // The window side the cap goes to; none keeps the host's rate.
    void setFrameRateHost(FrameRateHost *host);

    const FxFlags &fx() const { return m_fx; }
    bool anim() const { return m_fx.anim; }
    bool blobs() const { return m_fx.blobs; }
    bool washes() const { return m_fx.washes; }
    bool dockBlur() const { return m_fx.dockBlur; }
    bool buttonFlow() const { return m_fx.buttonFlow; }
    bool ringGlow() const { return m_fx.ringGlow; }
    bool rowAnimations() const { return m_fx.rowAnim; }
    bool richShadows() const { return m_fx.rich; }
    bool glowBlur() const { return m_fx.glowBlur; }
    bool halfRes() const { return m_fx.halfRes; }
    bool liteRows() const { return m_fx.liteRows; }
    FpsCap fpsCap() const { return m_fpsCap; }
    int fpsLimit() const { return int(m_fpsCap); }
    int fpsOption() const;
    // The preset the flags match, or Custom for any other mix.
    Preset preset() const;

    // Each flag named in `flags` (by its name in kFxFlags) takes the value given.
    Q_INVOKABLE void setFx(const QVariantMap &flags);
    // Custom changes nothing.
    Q_INVOKABLE void applyPreset(mosswick::Presets::Preset preset);
    // By key ("original", "balanced", "performance"), as command lines name them.
    void applyPreset(const QString &key);
    // 0, 30 or 60; anything else lifts the cap.
    Q_INVOKABLE void setFpsLimit(int fps);
    Q_INVOKABLE void chooseFpsOption(int index);

signals:
    void changed();

private:
    void save();
    void applyCap();

    const PrefsStore &m_prefs;
    FrameRateHost *m_host = nullptr;
    FxFlags m_fx;
    FpsCap m_fpsCap = FpsCap::max;
};

} // namespace mosswick
