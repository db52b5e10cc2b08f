import QtQuick
import Mosswick.Ui

// A number animation on the kit's standard curve; the use sets the duration.
NumberAnimation {
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Theme.standardCurve
}
