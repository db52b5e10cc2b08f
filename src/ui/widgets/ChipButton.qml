import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// Compact glass button ("Paste", "Use").
KitButton {
    id: button


    implicitHeight: 46
    implicitWidth: text.implicitWidth + 32
    leftPadding: 16
    rightPadding: 16

    background: RippleSurface {
        control: button
        radius: Theme.insetRadius
        fillColor: Theme.alpha(Theme.glassTint, Theme.alphaTrack)
        edgeColor: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
    }

    contentItem: Text {
        id: text
        text: button.label
        color: Theme.primaryText
        font.family: Theme.sansFamily
        font.pixelSize: Theme.body
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
