pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// The config builder as a modal bottom sheet: mode, count, one row per config
// with its address and chip, hand picks in mode "custom", re-tests, copies.
// It keeps nothing of its own; every action is an operation of the parts it
// is given, and every binding follows their notifications.
Drawer {
    id: sheet

    required property ScanSession session
    required property ServerIntake intake
    required property ConfigBuilder builder
    required property CopyActions copy
    required property Appearance appearance
    required property appTimings timings

    readonly property bool severalLinks: intake.linkCount >= 2
    readonly property real maxHeight: (parent ? parent.height : 0) * 0.92

    objectName: "workbenchSheet"
    edge: Qt.BottomEdge
    modal: true
    // A dark veil over the page behind (the style's default is a light one
    // that turns the dark page milky).
    Overlay.modal: Rectangle {
        color: Theme.alpha(Theme.background, Theme.alphaScrim)
    }
    focus: true
    width: parent ? parent.width : 0
    height: heldHeight > 0 ? heldHeight : Math.min(maxHeight, topPadding + bottomPadding + body.implicitHeight)
    // While a count key is held the sheet keeps its height, so the key stays
    // under the finger (a sheet growing under a held pointer cancels the hold);
    // the new rows scroll inside and the sheet catches up on release.
    property real heldHeight: 0
    topPadding: 10
    leftPadding: Theme.pageMargin
    rightPadding: Theme.pageMargin
    bottomPadding: 22

    // The IP picker while it is shown.
    property var picker: null

    function openPicker(rowIndex: int) {
        const dialog = pickerComponent.createObject(sheet.contentItem, {builder: sheet.builder, rowIndex: rowIndex});
        picker = dialog;
        dialog.closed.connect(() => {
            sheet.picker = null;
            dialog.destroy();
        });
        dialog.open();
    }

    background: Item {
        BoxShadow {
            anchors.fill: parent
            radius: Theme.sheetRadius
            color: Theme.alpha(Theme.accentAlt, Theme.alphaGlow)
            offsetY: -30
            spread: -20
            blur: sheet.appearance.richShadows ? 80 : 40
        }
        // Only the top corners are round: the face runs on below the sheet.
        Item {
            anchors.fill: parent
            clip: true
            GradientRect {
                width: parent.width
                height: parent.height + Theme.sheetRadius
                radius: Theme.sheetRadius
                colors: [Theme.sheetTop, Theme.sheetBase, Theme.sheetBase]
                stops: [0, 0.6, 1]
                begin: Qt.point(0, -1)
                end: Qt.point(0, 1)
            }
            Rectangle {
                width: parent.width
                height: parent.height + Theme.sheetRadius
                radius: Theme.sheetRadius
                color: "transparent"
                border.width: 1
                border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
            }
        }
    }

    contentItem: ColumnLayout {
        id: body
        spacing: Theme.spacingXl
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Build configs")

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 44
            implicitHeight: 5
            radius: 5
            color: Theme.alpha(Theme.glassEdge, Theme.alphaGlow)
        }

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: qsTr("Build configs")
                color: Theme.primaryText
                font.pixelSize: Theme.title
                font.weight: Font.ExtraBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconTap {
                objectName: "sheetClose"
                iconName: "close"
                tooltip: qsTr("Close")
                onClicked: sheet.close()
            }
        }

        Text {
            visible: !sheet.session.hasResults
            Layout.fillWidth: true
            text: qsTr("Scan first to build configs.")
            color: Theme.mutedText
            font.pixelSize: Theme.body
            wrapMode: Text.WordWrap
        }

        BuilderBody {
            visible: sheet.session.hasResults
            Layout.fillWidth: true
            Layout.fillHeight: true
            builder: sheet.builder
            copy: sheet.copy
            intake: sheet.intake
            appearance: sheet.appearance
            timings: sheet.timings
            severalLinks: sheet.severalLinks
            onCountHeldChanged: sheet.heldHeight = countHeld ? sheet.height : 0
            onPickRequested: (row) => sheet.openPicker(row)
        }
    }

    Component {
        id: pickerComponent
        IpPickerDialog { }
    }
}
