pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// The fastest address, large, with its delay in its tier colour and a copy
// button that shows a check mark while the address is the one just copied.
Item {
    id: best

    property string ip: ""
    property int delayMs: 0
    // Measured beyond the delay, and the marks in words; empty when nothing was.
    property string figures: ""
    property string marks: ""
    property bool copied: false
    // Why the answer cannot be trusted, when it cannot (empty otherwise).
    property string suspectText: ""
    // Deep shadows, or light ones that are cheaper to draw.
    property bool richShadows: true
    readonly property color tierColor: Theme.latencyColor(delayMs)

    signal copyRequested()

    implicitHeight: card.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: suspectText ? qsTr("Fastest: %1, %2 ms, %3").arg(ip).arg(delayMs).arg(suspectText)
                                 : qsTr("Fastest: %1, %2 ms").arg(ip).arg(delayMs)

    GlassCard {
        id: card
        richShadows: best.richShadows
        anchors.fill: parent
        inset: 19
        implicitHeight: body.implicitHeight + 38 // 20 above, 18 below

        ColumnLayout {
            id: body
            width: card.width - 40
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                SectionLabel { label: qsTr("Fastest") }
                Item { Layout.fillWidth: true }
                Item {
                    Layout.preferredWidth: pick.implicitWidth + 16
                    Layout.preferredHeight: pick.implicitHeight + 8
                    BoxShadow {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.alpha(Theme.success, Theme.alphaWell)
                        spread: -2
                        blur: best.richShadows ? 18 : 8
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.success
                    }
                    Text {
                        id: pick
                        anchors.centerIn: parent
                        text: qsTr("TOP PICK")
                        color: Theme.darkText
                        font.pixelSize: Theme.labelS
                        font.weight: Font.ExtraBold
                        font.letterSpacing: 1.0
                    }
                }
            }

            Text {
                objectName: "bestIp"
                Layout.fillWidth: true
                text: best.ip
                color: Theme.primaryText
                font.family: Theme.monoFamily
                font.pixelSize: Theme.figureS
                font.weight: Font.DemiBold
                font.letterSpacing: -0.5
                elide: Text.ElideRight
            }
            Text {
                objectName: "suspect"
                Layout.fillWidth: true
                visible: best.suspectText.length > 0
                text: best.suspectText
                color: Theme.caution
                font.pixelSize: Theme.labelM
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXl

                ColumnLayout {
                    Layout.alignment: Qt.AlignBottom
                    spacing: Theme.spacingXl
                    Row {
                        LayoutMirroring.enabled: false // "41 ms" reads left to right in every language
                        Text {
                            objectName: "bestDelay"
                            text: best.delayMs
                            color: best.tierColor
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.figureM
                            font.weight: Font.DemiBold
                            font.letterSpacing: -1
                            lineHeight: 1.0
                        }
                        Text {
                            anchors.baseline: parent.children[0].baseline
                            text: qsTr(" ms")
                            color: Theme.mutedText
                            font.pixelSize: Theme.labelL
                            font.weight: Font.DemiBold
                        }
                    }
                    Row {
                        spacing: Theme.spacingL
                        Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.spacingS
                        Repeater {
                            model: 3
                            Item {
                                required property int index
                                width: 8
                                height: 8
                                anchors.verticalCenter: parent.verticalCenter
                                BoxShadow {
                                    anchors.fill: parent
                                    radius: 4
                                    color: best.tierColor
                                    spread: -1
                                    blur: 8
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 4
                                    color: best.tierColor
                                }
                            }
                        }
                        }
                        Text {
                            text: qsTr("STABLE")
                            color: Theme.mutedText
                            font.pixelSize: Theme.labelS
                            font.weight: Font.Bold
                            font.letterSpacing: 0.3
                        }
                    }
                    Row {
                        visible: best.figures.length > 0 || best.marks.length > 0
                        spacing: Theme.spacingM
                        Text {
                            objectName: "bestMarks"
                            visible: best.marks.length > 0
                            text: "⚠ " + best.marks
                            color: Theme.caution
                            font.pixelSize: Theme.labelS
                            font.weight: Font.Bold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: best.marks
                        }
                        Text {
                            objectName: "bestFigures"
                            text: best.figures
                            color: Theme.secondaryText
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.labelS
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }

                Item { Layout.fillWidth: true } // the delay column only takes what it needs

                KitButton {
                    id: copyButton
                    objectName: "bestCopy"
                    Layout.alignment: Qt.AlignBottom
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    padding: 0
                    label: qsTr("Copy best IP")
                    onClicked: best.copyRequested()
                    ToolTip.visible: hovered
                    ToolTip.text: label
                    ToolTip.delay: 400
                    background: RippleSurface {
                        control: copyButton
                        radius: Theme.controlRadius
                        fillColor: Theme.alpha(Theme.glassTint, Theme.alphaSubtle)
                        edgeColor: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
                    }
                    contentItem: Item {
                        Icon {
                            objectName: best.copied ? "checkIcon" : "copyIcon"
                            anchors.centerIn: parent
                            name: best.copied ? "check" : "copy"
                            size: 16
                            color: best.copied ? Theme.success : Theme.secondaryText
                        }
                    }
                }
            }
        }
    }

    GradientBorder {
        anchors.fill: parent
        enabled: false
    }
}
