pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// Shown before a scan whose route leaves through a VPN or other tunnel: the
// interface's name, what it means for the results, and "Scan anyway" or
// "Cancel" (Escape and a tap outside cancel too).
Dialog {
    id: dialog

    required property RouteWarning warning

    objectName: "tunnelWarning"
    modal: true
    Overlay.modal: Rectangle {
        color: Theme.alpha(Theme.background, Theme.alphaScrim)
    }
    anchors.centerIn: Overlay.overlay
    width: Math.min(380, Overlay.overlay.width - 32)
    padding: 22
    onClosed: warning.dismiss()

    Connections {
        target: dialog.warning
        function onChanged() {
            if (dialog.warning.shown)
                dialog.open();
            else
                dialog.close();
        }
    }

    background: Rectangle {
        radius: Theme.panelRadius
        color: Theme.fieldFill
        border.width: 1
        border.color: Theme.alpha(Theme.caution, Theme.alphaAlert)
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingXl
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.warning.title

        Text {
            objectName: "tunnelTitle"
            Layout.fillWidth: true
            text: dialog.warning.title
            color: Theme.caution
            font.pixelSize: Theme.heading3
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Text {
            objectName: "tunnelInterface"
            Layout.fillWidth: true
            text: dialog.warning.interfaceName
            color: Theme.primaryText
            font.family: Theme.monoFamily
            font.pixelSize: Theme.heading2
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Interface %1").arg(text)
        }
        Text {
            objectName: "tunnelText"
            Layout.fillWidth: true
            text: dialog.warning.text
            color: Theme.secondaryText
            font.pixelSize: Theme.body
            lineHeight: 1.4
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingL
            TintButton {
                objectName: "tunnelCancel"
                Layout.fillWidth: true
                label: qsTr("Cancel")
                focus: true
                onClicked: dialog.warning.dismiss()
            }
            TintButton {
                objectName: "tunnelScanAnyway"
                Layout.fillWidth: true
                label: qsTr("Scan anyway")
                tint: Theme.caution
                onClicked: dialog.warning.scanAnyway()
            }
        }
    }
}
