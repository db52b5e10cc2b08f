import QtQuick
import Mosswick.Ui

// Thin brand-gradient outline laid over a GlassCard of the same size; it takes
// no input and repaints only when its size changes.
GradientRect {
    radius: Theme.cardRadius
    outlineWidth: 1
    colors: Theme.brandWithAlpha(0.55)
    stops: Theme.thumbStops
    begin: Qt.point(-1.0, -0.35)
    end: Qt.point(1.0, 0.35)
}
