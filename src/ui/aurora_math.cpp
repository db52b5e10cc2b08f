#include "ui/aurora_math.h"

#include <cmath>

namespace mosswick {

double driftPhase(double t, double period)
{
    double u = std::fmod(t, period) / period;
    if (u < 0)
        u += 1;
    double c = 2 * u;
    if (u >= 0.5)
        c = 2 - c;
    return c * c * (3 - 2 * c);
}

BlobGeometry blobGeometry(int index, QSizeF area, double t)
{
    struct Base
    {
        QPointF centre;
        double radius;
        double phase;
    };
    const double w = area.width();
    const double h = area.height();
    const Base bases[blobCount] = {
        {{40, 60}, 130, driftPhase(t, 20)},
        {{w + 120 - 150, 380}, 150, driftPhase(t + 7, 25)},
        {{150, h + 130 - 120}, 120, driftPhase(t + 13, 29)},
    };
    const Base &b = bases[index];
    BlobGeometry g;
    g.centre = b.centre + QPointF(42 * b.phase, -34 * b.phase);
    g.radius = b.radius * (1 + 0.14 * b.phase);
    g.outer = g.radius + 64;
    return g;
}

} // namespace mosswick
