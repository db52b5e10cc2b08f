import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// Background of the kit's buttons: a rounded fill and border with the
// toolkit's ripple and hover highlight clipped to the same radius.
Rectangle {
    id: surface

    required property AbstractButton control
    property color fillColor: "transparent"
    property color edgeColor: "transparent"

    color: fillColor
    border.width: edgeColor.a > 0 ? 1 : 0
    border.color: edgeColor

    Ripple {
        anchors.fill: parent
        clipRadius: surface.radius
        pressed: surface.control.pressed
        anchor: surface.control
        active: surface.control.enabled
                && (surface.control.down || surface.control.visualFocus || surface.control.hovered)
        color: surface.control.Material.rippleColor
    }
}
