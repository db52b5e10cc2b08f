#pragma once

#include <QPointF>
#include <QSizeF>

namespace mosswick {

// Smooth back-and-forth phase: a triangle wave 0 -> 1 -> 0 over one period,
// eased by smoothstep. Negative times wrap like positive ones.
double driftPhase(double t, double period);

// One light disc of the backdrop at time t for an area of the given size.
struct BlobGeometry
{
    QPointF centre;
    double radius = 0; // grown radius r'
    double outer = 0;  // r' + 64, where the gradient reaches transparent
};

inline constexpr int blobCount = 3;
BlobGeometry blobGeometry(int index, QSizeF area, double t);

} // namespace mosswick
