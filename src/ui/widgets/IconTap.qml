import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// Square icon button with a tooltip on hover; the tooltip is its accessible name.
KitButton {
    id: button

    required property string iconName
    property string tooltip: ""
    label: tooltip
    property real size: 36
    property real iconSize: 16

    implicitWidth: size
    implicitHeight: size
    padding: 0

    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 400

    background: RippleSurface {
        control: button
        radius: Theme.controlRadius
        fillColor: Theme.alpha(Theme.glassTint, Theme.alphaSubtle)
        edgeColor: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: button.iconName
            size: button.iconSize
            color: Theme.secondaryText
        }
    }
}
