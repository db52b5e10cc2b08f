#pragma once

// The appearance settings: the effect flags (one table, effect_flags.h), the
// presets built from them and the frame-rate cap. Every change is saved
// before the views hear of it; each property has its own signal.

#include "app/effect_flags.h"
#include "app/frame_rate_host.h"
#include "app/prefs_store.h"
#include "app/view_kinds.h"

#include <QObject>

#include <array>

namespace mosswick {

#define MOSSWICK_FX_MEMBER(name, Name, key, byDefault, inPresets, original, balanced, performance) bool name = byDefault;

// The effect flags' values, one member per row of the table.
struct FxFlags {
    MOSSWICK_EFFECT_FLAGS(MOSSWICK_FX_MEMBER)

    friend bool operator==(const FxFlags &, const FxFlags &) = default;
};

#define MOSSWICK_FX_PROPERTY(name, Name, key, byDefault, inPresets, original, balanced, performance)                    \
    Q_PROPERTY(bool name READ name WRITE set##Name NOTIFY name##Changed)
#define MOSSWICK_FX_ACCESSORS(name, Name, key, byDefault, inPresets, original, balanced, performance)                   \
    bool name() const { return m_fx.name; }                                                                      \
    void set##Name(bool on) { setFlag(&FxFlags::name, on); }
#define MOSSWICK_FX_SIGNAL(name, Name, key, byDefault, inPresets, original, balanced, performance) void name##Changed();

class Appearance : public QObject
{
    Q_OBJECT

    MOSSWICK_EFFECT_FLAGS(MOSSWICK_FX_PROPERTY)
    Q_PROPERTY(mosswick::Presets::Preset preset READ preset NOTIFY presetChanged)
    Q_PROPERTY(int fpsLimit READ fpsLimit NOTIFY fpsLimitChanged)
    // The cap as an option of the selector "Max", "60", "30".
    Q_PROPERTY(int fpsOption READ fpsOption NOTIFY fpsOptionChanged)

public:
    // The selector's options, in its order.
    static constexpr std::array<FpsCap, 3> kFpsOptions{FpsCap::max, FpsCap::fps60, FpsCap::fps30};

    explicit Appearance(const PrefsStore &prefs, QObject *parent = nullptr);

    // Reads the flags and the cap from stored preferences (missing keys keep
    // their defaults).
    void load(const Json &prefs);
    // The window side the cap goes to; none keeps the host's rate.
    void setFrameRateHost(FrameRateHost *host);

    const FxFlags &fx() const { return m_fx; }
    MOSSWICK_EFFECT_FLAGS(MOSSWICK_FX_ACCESSORS)
    FpsCap fpsCap() const { return m_fpsCap; }
    int fpsLimit() const { return int(m_fpsCap); }
    int fpsOption() const;
    // The preset the flags match, or Custom for any other mix.
    Preset preset() const;

    // Custom changes nothing.
    Q_INVOKABLE void applyPreset(mosswick::Presets::Preset preset);
    // By key ("original", "balanced", "performance"), as command lines name them.
    void applyPreset(const QString &key);
    // 0, 30 or 60; anything else lifts the cap.
    Q_INVOKABLE void setFpsLimit(int fps);
    Q_INVOKABLE void chooseFpsOption(int index);

signals:
    MOSSWICK_EFFECT_FLAGS(MOSSWICK_FX_SIGNAL)
    void presetChanged();
    void fpsLimitChanged();
    void fpsOptionChanged();

private:
    void setFlag(bool FxFlags::*member, bool on);
    // Saves the flags, then tells the views what differs from `before`.
    void commit(const FxFlags &before);
    void applyCap();

    const PrefsStore &m_prefs;
    FrameRateHost *m_host = nullptr;
    FxFlags m_fx;
    FpsCap m_fpsCap = FpsCap::max;
};

} // namespace mosswick
