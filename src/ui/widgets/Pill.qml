import QtQuick
import Mosswick.Ui

// Fully rounded coloured tag.
Rectangle {
    id: pill

    required property string text
    required property color tint
    property bool mono: false

    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Theme.alpha(tint, Theme.alphaEdge)
    border.width: 1
    border.color: Theme.alpha(tint, Theme.alphaMedium)

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        color: pill.tint
        font.family: pill.mono ? Theme.monoFamily : Theme.sansFamily
        font.pixelSize: Theme.labelM
        font.weight: Font.Bold
    }
}
