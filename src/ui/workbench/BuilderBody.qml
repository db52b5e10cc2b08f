pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// The builder sheet's body: mode, description, count, one row per config and
// the generated text scrolling above its two fixed buttons.
ColumnLayout {
    id: panel

    required property ConfigBuilder builder
    required property CopyActions copy
    required property ServerIntake intake
    required property Appearance appearance
    required property appTimings timings
    // Several links: one config per link, so no count to choose.
    property bool severalLinks: false
    // True while a count key is held.
    readonly property bool countHeld: stepper.held

    // A tap on the pick field of config `row`.
    signal pickRequested(int row)

    spacing: Theme.spacingXl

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
            spacing: Theme.spacingXl

            Segmented {
                richShadows: panel.appearance.richShadows
                objectName: "modeSelector"
                Layout.fillWidth: true
                options: [qsTr("Top N"), qsTr("Best for all"), qsTr("Custom", "build mode")]
                // The options follow BuildMode's order.
                selectedIndex: panel.builder.mode
                onActivated: (index) => panel.builder.setMode(index)
            }

            Text {
                objectName: "modeDescription"
                Layout.fillWidth: true
                text: panel.builder.genModeDescription
                color: Theme.secondaryText
                font.pixelSize: Theme.body
                lineHeight: 1.5
                wrapMode: Text.WordWrap
            }

            RowLayout {
                Layout.fillWidth: true
                SectionLabel { label: qsTr("Configs") }
                Item { Layout.fillWidth: true }
                CountStepper {
                    id: stepper
                    visible: !panel.severalLinks
                    builder: panel.builder
                    holdMs: panel.timings.stepperHoldMs
                    repeatMs: panel.timings.stepperRepeatMs
                }
                Text {
                    objectName: "pastedCount"
                    visible: panel.severalLinks
                    text: qsTr("%n pasted", "", panel.intake.linkCount)
                    color: Theme.secondaryText
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.labelL
                    font.weight: Font.DemiBold
                }
            }

            Text {
                objectName: "shortageNotice"
                Layout.fillWidth: true
                Layout.preferredHeight: 16
                text: panel.builder.shortageNotice
                color: Theme.caution
                font.pixelSize: Theme.labelM
                elide: Text.ElideRight
            }

            Column {
                Layout.fillWidth: true
                spacing: Theme.spacingM
                Repeater {
                    objectName: "previewRows"
                    model: panel.builder.rows
                    PreviewRow {
                        width: column.width
                        builder: panel.builder
                        copy: panel.copy
                        severalLinks: panel.severalLinks
                        onPickRequested: panel.pickRequested(index)
                    }
                }
            }

            SectionLabel {
                visible: panel.copy.generatedText.length > 0
                label: qsTr("Generated configs")
            }
            Rectangle {
                objectName: "generatedBox"
                visible: panel.copy.generatedText.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(160, generated.implicitHeight + 24)
                radius: Theme.insetRadius
                color: Theme.alpha(Theme.background, Theme.alphaDense)
                border.width: 1
                border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)

                Flickable {
                    id: generatedScroller
                    anchors.fill: parent
                    anchors.margins: Theme.spacingXl
                    contentWidth: width
                    contentHeight: generated.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    ScrollBar.vertical: ScrollBar { }
                    TextEdit {
                        id: generated
                        objectName: "generatedText"
                        width: generatedScroller.width
                        text: panel.copy.generatedText
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        activeFocusOnTab: true
                        wrapMode: TextEdit.WrapAnywhere
                        color: Theme.secondaryText
                        selectionColor: Theme.alpha(Theme.accent, Theme.alphaMuted)
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.labelS
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTr("Generated configs")
                    }
                }
            }
        }
    }

    TintButton {
        objectName: "testThese"
        Layout.fillWidth: true
        implicitHeight: 50
        radius: Theme.panelRadius
        label: panel.builder.testing ? qsTr("Testing…") : qsTr("Test these")
        enabled: !panel.builder.testing
        onClicked: panel.builder.testThese()
    }
    GradientButton {
        richShadows: panel.appearance.richShadows
        objectName: "generateAndCopy"
        Layout.fillWidth: true
        implicitHeight: 58
        radius: Theme.buttonRadius
        fontSize: 16
        flowing: false
        label: qsTr("Generate & copy")
        hint: "Ctrl+Shift+C"
        onClicked: panel.copy.generateAndCopy()
    }
}
