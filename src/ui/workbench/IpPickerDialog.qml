pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// Chooses the address of one config row by hand: a typed address checked by
// the controller, or a tap on one of the clean addresses of the row's group.
// The check mark follows the row's current address, also a stale pick.
Dialog {
    id: dialog

    required property ConfigBuilder builder
    required property int rowIndex

    // The refusal of the last typed attempt; typing alone does not clear it.
    property string error: ""
    // What is offered (kept current by the builder while the picker shows)
    // and the row's address now.
    readonly property ResultsModel choices: builder.pickerChoices
    property string currentIp: builder.rows.ipAt(rowIndex)
    Component.onCompleted: builder.showPickerFor(rowIndex)

    Connections {
        target: dialog.builder
        function onChanged() { dialog.currentIp = dialog.builder.rows.ipAt(dialog.rowIndex) }
    }

    objectName: "ipPicker"
    modal: true
    // A dark veil over the page behind (the style's default is a light one
    // that turns the dark page milky).
    Overlay.modal: Rectangle {
        color: Theme.alpha(Theme.background, Theme.alphaScrim)
    }
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(320, Overlay.overlay.width - 32)
    height: Math.min(430, Overlay.overlay.height - 32, implicitHeight)
    padding: 18

    function applyTyped() {
        error = builder.pickTyped(rowIndex, field.text);
        if (error.length === 0)
            close();
    }

    function pick(ip: string) {
        builder.pickIp(rowIndex, ip);
        close();
    }

    background: Rectangle {
        radius: Theme.panelRadius
        color: Theme.fieldFill
        border.width: 1
        border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingXl
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Choose an IP for config #%1").arg(dialog.rowIndex + 1)

        SectionLabel {
            Layout.fillWidth: true
            label: qsTr("Choose an IP for config #%1").arg(dialog.rowIndex + 1)
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingM
            AppTextField {
                id: field
                objectName: "typedIp"
                Layout.fillWidth: true
                focus: true
                // The hint is smaller than the typed text (12 px against 13),
                // which the field's own placeholder cannot be.
                Text {
                    objectName: "typedIpHint"
                    anchors.fill: parent
                    leftPadding: field.leftPadding
                    verticalAlignment: Text.AlignVCenter
                    visible: field.length === 0 && !field.preeditText
                    text: qsTr("Type an IP \u2014 69.46.46.7")
                    color: Theme.faintText
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.labelM
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Accessible.name: qsTr("Type an IP")
                onAccepted: dialog.applyTyped()
                background: Rectangle {
                    radius: Theme.controlRadius
                    color: Theme.alpha(Theme.background, Theme.alphaWell)
                    border.width: 1
                    border.color: field.activeFocus ? Theme.alpha(Theme.accent, Theme.alphaDense) : Theme.alpha(Theme.glassEdge, Theme.alphaSelected)
                }
            }
            ChipButton {
                objectName: "useTyped"
                label: qsTr("Use")
                onClicked: dialog.applyTyped()
            }
        }

        Text {
            objectName: "pickError"
            visible: dialog.error.length > 0
            Layout.fillWidth: true
            text: dialog.error
            color: Theme.danger
            font.pixelSize: Theme.labelM
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        ListView {
            id: list
            objectName: "choices"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            visible: count > 0
            clip: true
            model: dialog.choices
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            delegate: KitButton {
                id: entry
                required property string ip
                required property int delayMs
                readonly property bool current: ip === dialog.currentIp

                width: ListView.view.width
                implicitHeight: 42
                label: (current ? qsTr("%1, %2 ms, current") : qsTr("%1, %2 ms")).arg(ip).arg(delayMs)
                onClicked: dialog.pick(ip)
                background: RippleSurface {
                    control: entry
                    radius: Theme.controlRadius
                }
                contentItem: RowLayout {
                    spacing: 0
                    Item {
                        Layout.preferredWidth: 18
                        implicitHeight: 16
                        Icon {
                            objectName: "currentMark"
                            visible: entry.current
                            anchors.verticalCenter: parent.verticalCenter
                            name: "check"
                            size: 16
                            color: Theme.success
                        }
                    }
                    IpText {
                        Layout.leftMargin: 6
                        address: entry.ip
                    }
                    Item { Layout.fillWidth: true }
                    LatencyChip { delayMs: entry.delayMs }
                }
            }
        }
    }
}
