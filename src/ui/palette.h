#pragma once

// The one dark palette of the interface, shared by the C++ painters and (through
// Theme) by the QML controls.

#include <QColor>
#include <QRgb>
#include <array>

namespace mosswick::palette {

inline constexpr QRgb background = 0xFF06081A;
inline constexpr QRgb primaryText = 0xFFF2F6FF;
inline constexpr QRgb secondaryText = 0xFFA9B8D8;
inline constexpr QRgb mutedText = 0xFF7E8DB0;
inline constexpr QRgb darkText = 0xFF080A1C;
inline constexpr QRgb faintText = 0xFF55627F; // hints inside dark fields
inline constexpr QRgb glassTint = 0xFF94AFDC;
inline constexpr QRgb glassEdge = 0xFFAAC3EB;
inline constexpr QRgb teal = 0xFF2DD4BF;
inline constexpr QRgb indigo = 0xFF818CF8;
inline constexpr QRgb pink = 0xFFF472B6;
inline constexpr QRgb amber = 0xFFFBBF77;
inline constexpr QRgb rose = 0xFFF2778C;
inline constexpr QRgb fieldFill = 0xFF0D1426;
// The latency tiers' colours. Good news (the top pick, done, a check mark, a
// faster re-test) in the fast tier's green; "stale" in the slow tier's gold.
inline constexpr QRgb mint = 0xFF34E3B0;
inline constexpr QRgb sky = 0xFF7DD3FC;
inline constexpr QRgb gold = 0xFFF5C26B;
// By LatencyTier: fast, mid, slow, poor.
inline constexpr std::array<QRgb, 4> latencyTierColors{mint, sky, gold, rose};
// The builder sheet's face, top to bottom.
inline constexpr QRgb sheetTop = 0xFF121735;
inline constexpr QRgb sheetBase = 0xFF0A0D22;
// The toast: the one light surface.
inline constexpr QRgb toastFill = 0xF5ECF2FF;
// Drop shadows, and the glass cards' top highlight.
inline constexpr QRgb shadow = 0xFF000000;
inline constexpr QRgb highlight = 0xFFFFFFFF;

// The brand gradient: teal, indigo, pink, amber. The ring and the gradient
// button put the pink stop at 0.8, the segmented thumb and the best-result
// border at 0.78.
inline constexpr std::array<QRgb, 4> brandColors{teal, indigo, pink, amber};
inline constexpr std::array<double, 4> rampStops{0.0, 0.42, 0.8, 1.0};
inline constexpr std::array<double, 4> thumbStops{0.0, 0.42, 0.78, 1.0};

// The colour with its alpha replaced (0..1).
inline QColor withAlpha(QRgb rgb, double alpha)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alpha);
    return c;
}

} // namespace mosswick::palette
