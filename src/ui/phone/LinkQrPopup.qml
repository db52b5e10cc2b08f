import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// One built link as a QR code, large enough for a phone's camera: scan it in
// the client ("Import config from QR code") instead of sending the link.
Popup {
    id: popup

    property string link: ""
    property string title: ""

    objectName: "linkQrPopup"
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    padding: 20
    background: Rectangle {
        radius: Theme.panelRadius
        color: Theme.sheetBase
        border.width: 1
        border.color: Theme.alpha(Theme.glassEdge, Theme.alphaSelected)
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingM
        Text {
            Layout.fillWidth: true
            text: popup.title
            color: Theme.primaryText
            font.pixelSize: Theme.labelL
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Image {
            objectName: "linkQr"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 320
            Layout.preferredHeight: 320
            source: popup.link === "" ? "" : "image://qr/" + encodeURIComponent(popup.link)
            sourceSize: Qt.size(320, 320)
            fillMode: Image.PreserveAspectFit
            smooth: false
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("QR code of the link")
        }
        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            text: qsTr("Scan it in your phone's client to import this config.")
            color: Theme.secondaryText
            font.pixelSize: Theme.labelM
            wrapMode: Text.Wrap
        }
        TintButton {
            objectName: "linkQrClose"
            Layout.fillWidth: true
            label: qsTr("Close")
            onClicked: popup.close()
        }
    }
}
