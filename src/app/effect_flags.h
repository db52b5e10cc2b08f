#pragma once

// Every effect flag once: its name (the property; `setName` and `nameChanged`
// follow from the capitalised form), its preference key, its default, whether
// the presets set it, and its value in the presets Original, Balanced and
// Performance. Appearance's properties, the preferences and the presets are
// all generated from this table.

// X(name, Name, preference key, default, in presets, Original, Balanced, Performance)
#define MOSSWICK_EFFECT_FLAGS(X)                                                                   \
    X(anim, Anim, "aurora_anim", true, true, true, false, false)                                   \
    X(blobs, Blobs, "fx_blobs", true, true, true, true, false)                                     \
    X(washes, Washes, "fx_washes", true, true, true, true, false)                                  \
    X(dockBlur, DockBlur, "fx_dock_blur", true, true, true, true, false)                           \
    X(buttonFlow, ButtonFlow, "fx_button_flow", true, true, true, false, false)                    \
    X(ringGlow, RingGlow, "fx_ring_glow", true, true, true, true, false)                           \
    X(rowAnimations, RowAnimations, "fx_row_anim", true, true, true, true, false)                  \
    X(richShadows, RichShadows, "fx_rich_shadows", true, true, true, false, false)                 \
    X(glowBlur, GlowBlur, "fx_glow_blur", true, true, true, false, false)                           \
    X(halfRes, HalfRes, "fx_half_res", false, true, false, true, true)                             \
    X(liteRows, LiteRows, "fx_lite_rows", true, false, true, true, true)
