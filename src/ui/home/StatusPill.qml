import QtQuick
import Mosswick.Ui

// The scan's state in a word or two, with a coloured dot, for the header.
Rectangle {
    id: pill

    required property ScanSession session

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14
    radius: height / 2
    color: Theme.alpha(Theme.glassTint, Theme.alphaSubtle)
    border.width: 1
    border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacingM

        Item {
            width: 7
            height: 7
            anchors.verticalCenter: parent.verticalCenter

            // The dot and its clock exist only while scanning: a hidden
            // animation would still make the window draw frames.
            Loader {
                anchors.fill: parent
                active: pill.session.scanning
                sourceComponent: PulsingDot { }
            }
            BoxShadow {
                anchors.fill: parent
                visible: pill.session.done
                radius: 3.5
                color: Theme.success
                blur: 10
            }
            Rectangle {
                anchors.fill: parent
                visible: !pill.session.scanning
                radius: 3.5
                color: pill.session.done ? Theme.success : Theme.mutedText
            }
        }

        Text {
            id: label
            objectName: "pillLabel"
            text: pill.session.statusPillLabel
            color: Theme.secondaryText
            font.pixelSize: Theme.labelM
            font.weight: Font.Bold
        }
    }
}
