import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// Translucent secondary button; disabled it ignores taps and is drawn dimmed.
KitButton {
    id: button

    property color tint: Theme.secondaryText
    property real radius: Theme.panelRadius

    readonly property bool defaultTint: Qt.colorEqual(tint, Theme.secondaryText)

    opacity: enabled ? 1 : 0.4
    implicitHeight: 50
    implicitWidth: text.implicitWidth + 36
    leftPadding: 18
    rightPadding: 18

    background: RippleSurface {
        control: button
        radius: button.radius
        fillColor: Theme.alpha(button.defaultTint ? Theme.glassTint : button.tint, Theme.alphaTrack)
        edgeColor: Theme.alpha(button.defaultTint ? Theme.glassEdge : button.tint, Theme.alphaRim)
    }

    contentItem: Text {
        id: text
        text: button.label
        color: Theme.primaryText
        font.family: Theme.sansFamily
        font.pixelSize: Theme.labelL
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
