/*
 * Interpolates the brand colours between ramp stops, channel by channel, rounding each channel.
 */
#include "ui/ring_ramp.h"

#include "ui/palette.h"

namespace mosswick {

namespace {

int lerpChannel(int a, int b, double f)
{
    return qRound(a + (b - a) * f);
}

QColor lerp(QRgb a, QRgb b, double f)
{
    return QColor(lerpChannel(qRed(a), qRed(b), f), lerpChannel(qGreen(a), qGreen(b), f),
                  lerpChannel(qBlue(a), qBlue(b), f), lerpChannel(qAlpha(a), qAlpha(b), f));
}

} // namespace

QColor ringRampColor(double t)
{
    const auto &colors = palette::brandColors;
    const auto &stops = palette::rampStops;
    if (t <= 0)
        return QColor::fromRgba(colors[0]);
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i]) {
            const double span = stops[i] - stops[i - 1];
            // f is t's fraction of its segment: t = 0.61 lies in 0.42..0.8, so f = 0.19/0.38 =
            // 0.5, halfway from indigo to pink. A zero-width span gives the earlier colour.
            const double f = span == 0 ? 0 : (t - stops[i - 1]) / span;
            return lerp(colors[i - 1], colors[i], f);
        }
    }
    return QColor::fromRgba(colors.back());
}

} // namespace mosswick
