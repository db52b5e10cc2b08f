pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// The config builder as a modal bottom sheet: mode, count, one row per config
// with its address and chip, hand picks in mode "custom", re-tests, copies.
// It keeps nothing of its own; every action is a controller operation, and
// every binding follows the controller's notifications.
Drawer {
    id: sheet

    required property AppController controller

    readonly property bool severalLinks: controller.intake.linkCount >= 2
    readonly property real maxHeight: (parent ? parent.height : 0) * 0.92

    objectName: "workbenchSheet"
    edge: Qt.BottomEdge
    modal: true
    // A dark veil over the page behind (the style's default is a light one
    // that turns the dark page milky).
    Overlay.modal: Rectangle {
        color: Theme.alpha(Theme.background, 0.72)
    }
    focus: true
    width: parent ? parent.width : 0
    height: heldHeight > 0 ? heldHeight : Math.min(maxHeight, topPadding + bottomPadding + body.implicitHeight)
    // While a count key is held the sheet keeps its height, so the key stays
    // under the finger (a sheet growing under a held pointer cancels the hold);
    // the new rows scroll inside and the sheet catches up on release.
    property real heldHeight: 0
    topPadding: 10
    leftPadding: 18
    rightPadding: 18
    bottomPadding: 22

    // The IP picker while it is shown.
    property var picker: null

    function openPicker(rowIndex: int) {
        const dialog = pickerComponent.createObject(sheet.contentItem, {controller: sheet.controller, rowIndex: rowIndex});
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
            radius: 32
            color: Theme.alpha(Theme.indigo, 0.25)
            offsetY: -30
            spread: -20
            blur: Effects.richShadows ? 80 : 40
        }
        // Only the top corners are round: the face runs on below the sheet.
        Item {
            anchors.fill: parent
            clip: true
            GradientRect {
                width: parent.width
                height: parent.height + 32
                radius: 32
                colors: ["#ff121735", "#ff0a0d22", "#ff0a0d22"]
                stops: [0, 0.6, 1]
                begin: Qt.point(0, -1)
                end: Qt.point(0, 1)
            }
            Rectangle {
                width: parent.width
                height: parent.height + 32
                radius: 32
                color: "transparent"
                border.width: 1
                border.color: Theme.alpha(Theme.glassEdge, 0.14)
            }
        }
    }

    contentItem: ColumnLayout {
        id: body
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: "Build configs"

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 44
            implicitHeight: 5
            radius: 5
            color: Theme.alpha(Theme.glassEdge, 0.25)
        }

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Build configs"
                color: Theme.primaryText
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconTap {
                objectName: "sheetClose"
                iconName: "close"
                tooltip: "Close"
                onClicked: sheet.close()
            }
        }

        Text {
            visible: !sheet.controller.session.hasResults
            Layout.fillWidth: true
            text: "Scan first to build configs."
            color: Theme.mutedText
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }

        Builder {
            visible: sheet.controller.session.hasResults
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    // The scrolling builder and its two fixed buttons.
    component Builder: ColumnLayout {
        id: builder
        spacing: 12

        Flickable {
            id: scroller
            objectName: "builderScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: column.implicitHeight
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { }

            ColumnLayout {
                id: column
                width: scroller.width
                spacing: 12

                Segmented {
                    objectName: "modeSelector"
                    Layout.fillWidth: true
                    options: ["Top N", "Best for all", "Custom"]
                    selectedIndex: sheet.controller.builder.modeIndex
                    onActivated: (index) => sheet.controller.builder.chooseMode(index)
                }

                Text {
                    objectName: "modeDescription"
                    Layout.fillWidth: true
                    text: sheet.controller.builder.genModeDescription
                    color: Theme.secondaryText
                    font.pixelSize: 13
                    lineHeight: 1.5
                    wrapMode: Text.WordWrap
                }

                RowLayout {
                    Layout.fillWidth: true
                    SectionLabel { label: "Configs" }
                    Item { Layout.fillWidth: true }
                    Stepper { visible: !sheet.severalLinks }
                    Text {
                        objectName: "pastedCount"
                        visible: sheet.severalLinks
                        text: sheet.controller.intake.linkCount + " pasted"
                        color: Theme.secondaryText
                        font.family: Theme.monoFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }

                Text {
                    objectName: "shortageNotice"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 16
                    text: sheet.controller.builder.shortageNotice
                    color: Theme.amber
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }

                Column {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        objectName: "previewRows"
                        model: sheet.controller.builder.rows
                        PreviewRow { width: column.width }
                    }
                }

                SectionLabel {
                    visible: sheet.controller.builder.generatedText.length > 0
                    label: "Generated configs"
                }
                Rectangle {
                    objectName: "generatedBox"
                    visible: sheet.controller.builder.generatedText.length > 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(160, generated.implicitHeight + 24)
                    radius: 14
                    color: Theme.alpha(Theme.background, 0.7)
                    border.width: 1
                    border.color: Theme.alpha(Theme.glassEdge, 0.14)

                    Flickable {
                        id: generatedScroller
                        anchors.fill: parent
                        anchors.margins: 12
                        contentWidth: width
                        contentHeight: generated.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        ScrollBar.vertical: ScrollBar { }
                        TextEdit {
                            id: generated
                            objectName: "generatedText"
                            width: generatedScroller.width
                            text: sheet.controller.builder.generatedText
                            readOnly: true
                            selectByMouse: true
                            selectByKeyboard: true
                            activeFocusOnTab: true
                            wrapMode: TextEdit.WrapAnywhere
                            color: Theme.secondaryText
                            selectionColor: Theme.alpha(Theme.teal, 0.35)
                            font.family: Theme.monoFamily
                            font.pixelSize: 11
                            Accessible.role: Accessible.EditableText
                            Accessible.name: "Generated configs"
                        }
                    }
                }
            }
        }

        TintButton {
            objectName: "testThese"
            Layout.fillWidth: true
            implicitHeight: 50
            radius: 18
            label: sheet.controller.builder.testing ? "Testing…" : "Test these"
            enabled: !sheet.controller.builder.testing
            onClicked: sheet.controller.builder.testThese()
        }
        GradientButton {
            objectName: "generateAndCopy"
            Layout.fillWidth: true
            implicitHeight: 58
            radius: 20
            fontSize: 16
            flowing: false
            label: "Generate & copy"
            hint: "Ctrl+Shift+C"
            onClicked: sheet.controller.builder.generateAndCopy()
        }
    }

    // The count: "−" and "+" keys that repeat while held, the value between.
    component Stepper: Rectangle {
        implicitWidth: keys.implicitWidth + 8
        implicitHeight: keys.implicitHeight + 8
        radius: 16
        color: "#9906081a"
        border.width: 1
        border.color: Theme.alpha(Theme.glassEdge, 0.14)

        Row {
            id: keys
            anchors.centerIn: parent
            spacing: 6
            StepKey {
                objectName: "countDown"
                face: "\u2212"
                label: "Fewer configs"
                enabled: sheet.controller.builder.genCount > 1
                onStep: sheet.controller.builder.setCount(sheet.controller.builder.genCount - 1)
            }
            Text {
                objectName: "countValue"
                width: 40
                height: 40
                text: sheet.controller.builder.genCount
                color: Theme.primaryText
                font.family: Theme.monoFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text + " configs"
            }
            StepKey {
                objectName: "countUp"
                face: "+"
                label: "More configs"
                enabled: sheet.controller.builder.genCount < sheet.controller.builder.maxCount
                onStep: sheet.controller.builder.setCount(sheet.controller.builder.genCount + 1)
            }
        }
    }

    component StepKey: HoldRepeatButton {
        onPressedChanged: sheet.heldHeight = pressed ? sheet.height : 0
    }

    // One config: number, link name (several links), address or pick field,
    // hand-pick dot, STALE badge, chip, copy button.
    component PreviewRow: Rectangle {
        id: row

        required property int index
        required property string ip
        required property bool hasIp
        required property bool overridden
        required property bool pickStale
        required property string name
        required property string chipKind
        required property var chipMs
        required property int chipDelta

        readonly property bool pickable: sheet.controller.builder.customMode && hasIp

        implicitHeight: line.implicitHeight + 20
        radius: 16
        color: Theme.alpha(Theme.glassTint, 0.06)
        border.width: 1
        border.color: Theme.alpha(Theme.glassEdge, 0.08)
        Accessible.role: Accessible.ListItem
        Accessible.name: "Config " + (index + 1) + ", " + (hasIp ? ip : "no address")

        RowLayout {
            id: line
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 8

            Text {
                Layout.preferredWidth: 20
                text: (row.index + 1 < 10 ? "0" : "") + (row.index + 1)
                color: Theme.mutedText
                font.family: Theme.monoFamily
                font.pixelSize: 11
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    visible: sheet.severalLinks
                    Layout.fillWidth: true
                    text: row.name
                    color: Theme.mutedText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "rowAddress"
                    visible: !row.pickable
                    Layout.fillWidth: true
                    text: row.hasIp ? row.ip : "\u2014"
                    color: row.hasIp ? Theme.primaryText : Theme.mutedText
                    font.family: Theme.monoFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                KitButton {
                    id: pickField
                    objectName: "pickField"
                    visible: row.pickable
                    Layout.fillWidth: true
                    implicitHeight: 38
                    label: "Choose the IP for config " + (row.index + 1) + ": " + row.ip
                    onClicked: sheet.openPicker(row.index)
                    background: RippleSurface {
                        control: pickField
                        radius: 12
                        fillColor: "#9906081a"
                        edgeColor: Theme.alpha(Theme.glassEdge, 0.16)
                    }
                    contentItem: RowLayout {
                        spacing: 6
                        Text {
                            Layout.fillWidth: true
                            Layout.leftMargin: 10
                            text: row.ip
                            color: Theme.primaryText
                            font.family: Theme.monoFamily
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Icon {
                            Layout.rightMargin: 8
                            name: "expand"
                            size: 16
                            color: Theme.mutedText
                        }
                    }
                }
            }

            Rectangle {
                objectName: "overrideDot"
                visible: row.overridden
                implicitWidth: 7
                implicitHeight: 7
                radius: 3.5
                color: "#fff472b6"
                Accessible.role: Accessible.Indicator
                Accessible.name: "Picked by hand"
            }

            Rectangle {
                objectName: "staleBadge"
                visible: row.pickStale
                implicitWidth: staleText.implicitWidth + 12
                implicitHeight: staleText.implicitHeight + 4
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: Theme.alpha(Theme.amber, 0.4)
                Text {
                    id: staleText
                    anchors.centerIn: parent
                    text: "STALE"
                    color: Theme.amber
                    font.pixelSize: 10
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 0.6
                }
            }

            ChipCell {
                kind: row.chipKind
                ms: row.chipMs === undefined || row.chipMs === null ? 0 : row.chipMs
                delta: row.chipDelta
            }

            IconTap {
                objectName: "rowCopy"
                iconName: sheet.controller.builder.copiedRow === row.index ? "check" : "copy"
                tooltip: "Copy config #" + (row.index + 1)
                onClicked: sheet.controller.builder.copyRowConfig(row.index)
            }
        }
    }

    component ChipCell: Row {
        id: chip

        property string kind: "stale"
        property int ms: 0
        property int delta: 0

        objectName: "chip_" + kind
        spacing: 6

        Pill {
            visible: chip.kind === "measuring"
            anchors.verticalCenter: parent.verticalCenter
            text: "\u00b7\u00b7\u00b7"
            tint: "#ff7e8db0"
            mono: true
            Accessible.role: Accessible.StaticText
            Accessible.name: "Measuring"
        }
        Pill {
            visible: chip.kind === "dead"
            anchors.verticalCenter: parent.verticalCenter
            text: "Dead"
            tint: "#fff2778c"
        }
        Pill {
            visible: chip.kind === "stale"
            anchors.verticalCenter: parent.verticalCenter
            text: "stale"
            tint: "#fff5c26b"
        }
        Text {
            objectName: "deltaLabel"
            visible: chip.kind === "latency" && chip.delta !== 0
            anchors.verticalCenter: parent.verticalCenter
            text: visible ? sheet.controller.builder.deltaLabel(chip.delta) : ""
            color: chip.delta > 0 ? "#ff34e3b0" : "#fff2778c"
            font.family: Theme.monoFamily
            font.pixelSize: 11
            font.weight: Font.Bold
        }
        LatencyChip {
            visible: chip.kind === "latency"
            anchors.verticalCenter: parent.verticalCenter
            delayMs: chip.ms
        }
    }

    Component {
        id: pickerComponent
        IpPickerDialog { }
    }
}
