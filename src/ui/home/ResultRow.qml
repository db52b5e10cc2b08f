import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// One further clean address: rank, address with its latency bar, and delay
// in its tier colour. A tap copies the address. When told to, it enters once:
// fading in, rising 10 px and growing from 98 %.
AbstractButton {
    id: row

    required property string ip
    required property int delayMs
    // What the extra rounds and the speed test measured, and the marks
    // ("slow", "lossy") in words; empty when nothing was measured.
    required property string figures
    required property string marks
    property int rank: 2
    // Why the answer cannot be trusted, when it cannot (empty otherwise).
    property string suspectText: ""
    // Set once, when the row is made for an address not shown before.
    property bool entrance: false
    // Drops the entrance's layer once it has ended.
    property bool liteRows: true
    // False while the row is far from the screen: it then keeps its size,
    // focus and accessible name but draws nothing.
    property bool shown: true
    readonly property color tierColor: Theme.latencyColor(delayMs)

    signal copyRequested()

    // 0 -> 1 over the entrance; 1 for a row without one.
    property real t: 1
    readonly property bool settled: !entrance || (t >= 1 && row.liteRows)

    // A clip makes the row a batch root of its own, so the scene graph never
    // merges the text of many rows into one large vertex buffer. Qt 6.4 keeps
    // every batch it has used, each with the largest buffer it ever carried;
    // with rows re-made by every scan, large merged batches would keep raising
    // that store. Nothing the row draws reaches past its edges.
    clip: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 13 + content.implicitHeight + 13
    leftPadding: 12
    rightPadding: 14
    topPadding: 13
    bottomPadding: 13
    onClicked: copyRequested()
    Keys.onReturnPressed: copyRequested()
    Keys.onEnterPressed: copyRequested()
    Accessible.role: Accessible.Button
    // The row's sentence, then what was measured and the marks, as a list.
    Accessible.name: [suspectText ? qsTr("%1, %2, %3 ms, %4").arg(Theme.rankText(rank)).arg(ip).arg(delayMs).arg(suspectText)
                                  : qsTr("%1, %2, %3 ms").arg(Theme.rankText(rank)).arg(ip).arg(delayMs),
                      marks, figures].filter(part => part.length > 0).join(", ")

    opacity: settled ? 1 : t
    transform: Translate { y: row.settled ? 0 : (1 - row.t) * 10 }
    scale: settled ? 1 : 0.98 + 0.02 * t

    onEntranceChanged: if (entrance) enter.restart()
    EasedAnimation {
        id: enter
        target: row
        property: "t"
        from: 0
        to: 1
        duration: Theme.entranceDuration
    }

    background: Rectangle {
        visible: row.shown
        radius: Theme.buttonRadius
        border.width: row.visualFocus ? 2 : 1
        border.color: row.visualFocus ? Theme.alpha(Theme.accent, Theme.alphaDense) : Theme.alpha(Theme.glassEdge, Theme.alphaLine)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.alpha(Theme.glassTint, Theme.alphaSubtle) }
            GradientStop { position: 1; color: Theme.alpha(Theme.glassTint, Theme.alphaTrace) }
        }
    }

    contentItem: RowLayout {
        id: content
        visible: row.shown
        spacing: Theme.spacingXl

        Text {
            objectName: "rank"
            Layout.preferredWidth: 26
            horizontalAlignment: Text.AlignHCenter
            text: Theme.rankText(row.rank)
            color: Theme.mutedText
            font.family: Theme.monoFamily
            font.pixelSize: Theme.labelM
            font.weight: Font.DemiBold
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 9
            Text {
                objectName: "ip"
                Layout.fillWidth: true
                text: row.ip
                color: Theme.primaryText
                font.family: Theme.monoFamily
                font.pixelSize: Theme.heading4
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Text {
                objectName: "suspect"
                Layout.fillWidth: true
                visible: row.suspectText.length > 0
                text: row.suspectText
                color: Theme.caution
                font.pixelSize: Theme.labelS
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            Row {
                objectName: "measured"
                Layout.fillWidth: true
                visible: row.figures.length > 0 || row.marks.length > 0
                spacing: Theme.spacingM
                Text {
                    objectName: "marks"
                    visible: row.marks.length > 0
                    text: "⚠ " + row.marks
                    color: Theme.caution
                    font.pixelSize: Theme.labelS
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "figures"
                    text: row.figures
                    color: Theme.secondaryText
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.labelS
                }
            }
            Item {
                id: track
                Layout.fillWidth: true
                Layout.preferredHeight: 4
                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: Theme.alpha(Theme.glassEdge, Theme.alphaTrack)
                }
                Item {
                    objectName: "barFill"
                    width: track.width * Theme.latencyBarFraction(row.delayMs)
                    height: 4
                    BoxShadow {
                        anchors.fill: parent
                        radius: 4
                        color: Theme.alpha(row.tierColor, Theme.alphaBar)
                        spread: -2
                        blur: 10
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 4
                        color: row.tierColor
                    }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignVCenter
            LayoutMirroring.enabled: false // "41 ms" reads left to right in every language
            Text {
                id: delayText
                objectName: "delay"
                text: row.delayMs
                color: row.tierColor
                font.family: Theme.monoFamily
                font.pixelSize: Theme.heading3
                font.weight: Font.DemiBold
            }
            Text {
                anchors.baseline: delayText.baseline
                text: qsTr(" ms")
                color: Theme.mutedText
                font.pixelSize: Theme.labelS
            }
        }
    }
}
