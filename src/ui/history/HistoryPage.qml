pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// The loaded server's past runs, newest first (time, range, clean count,
// best delay). A run opens into its clean addresses, marked with their age;
// "Recheck known-good" tests again the addresses the history knows to be good.
FocusScope {
    id: page

    required property RunHistory history
    required property CopyActions copy

    signal backRequested()

    objectName: "historyPage"
    focus: true
    Keys.onEscapePressed: history.hasOpened ? history.closeRun() : page.backRequested()
    Keys.onBackPressed: page.backRequested()
    Shortcut {
        sequence: "Alt+Left"
        enabled: page.visible
        onActivated: page.backRequested()
    }
    Component.onCompleted: history.refresh()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        width: Math.min(560, page.width) - 2 * Theme.pageMargin
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: Theme.spacingL

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXl
            IconTap {
                objectName: "historyBack"
                iconName: "back"
                tooltip: qsTr("Back")
                focus: true
                onClicked: page.backRequested()
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("History")
                color: Theme.primaryText
                font.pixelSize: Theme.heading1
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ChipButton {
                objectName: "recheckButton"
                label: page.history.rechecking ? qsTr("Re-checking…") : qsTr("Recheck known-good")
                hint: qsTr("Test again only the addresses the history knows to be good")
                enabled: page.history.available && !page.history.rechecking
                opacity: enabled ? 1 : 0.4
                onClicked: page.history.recheckKnownGood()
            }
        }

        // The re-check's progress and outcome, in words and as a bar.
        ColumnLayout {
            objectName: "recheckProgress"
            Layout.fillWidth: true
            visible: page.history.recheckStatus.length > 0
            spacing: Theme.spacingS
            Text {
                objectName: "recheckStatus"
                Layout.fillWidth: true
                text: page.history.rechecking && page.history.recheckTotal > 0
                      ? qsTr("Re-checking %1 of %2 known-good addresses…").arg(page.history.recheckDone).arg(page.history.recheckTotal)
                      : page.history.recheckStatus
                color: Theme.secondaryText
                font.pixelSize: Theme.labelM
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 4
                visible: page.history.rechecking
                radius: 2
                color: Theme.alpha(Theme.glassEdge, Theme.alphaTrack)
                Accessible.role: Accessible.ProgressBar
                Accessible.name: qsTr("%1 of %2 re-checked").arg(page.history.recheckDone).arg(page.history.recheckTotal)
                Rectangle {
                    width: page.history.recheckTotal > 0 ? parent.width * page.history.recheckDone / page.history.recheckTotal : 0
                    height: parent.height
                    radius: 2
                    color: Theme.accent
                }
            }
        }

        // One run opened: its clean addresses and how old they are.
        GlassCard {
            objectName: "openedRun"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 240 // it takes the page's height; not its content's
            visible: page.history.hasOpened
            inset: 15
            ColumnLayout {
                anchors.fill: parent
                spacing: Theme.spacingM
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingL
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "openedTitle"
                            Layout.fillWidth: true
                            text: page.history.openedTitle
                            color: Theme.primaryText
                            font.pixelSize: Theme.body
                            font.weight: Font.ExtraBold
                            elide: Text.ElideRight
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Text {
                            objectName: "openedAge"
                            text: page.history.openedAge
                            color: Theme.caution
                            font.pixelSize: Theme.labelM
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: qsTr("Results %1").arg(text)
                        }
                    }
                    IconTap {
                        objectName: "closeRun"
                        iconName: "close"
                        tooltip: qsTr("Back to the runs")
                        onClicked: page.history.closeRun()
                    }
                }
                Text {
                    visible: page.history.opened.count === 0
                    text: qsTr("No clean IPs in this run")
                    color: Theme.mutedText
                    font.pixelSize: Theme.body
                }
                ListView {
                    objectName: "openedList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: Theme.spacingS
                    boundsBehavior: Flickable.StopAtBounds
                    model: page.history.opened
                    delegate: AddressRow {
                        required property int index
                        width: ListView.view.width
                        rank: index + 1
                        age: page.history.openedAge
                    }
                }
            }
        }

        Text {
            objectName: "historyEmpty"
            Layout.fillWidth: true
            visible: !page.history.hasOpened && page.history.runs.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: page.history.emptyText
            color: Theme.mutedText
            font.pixelSize: Theme.body
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            objectName: "runList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.history.hasOpened && count > 0
            clip: true
            spacing: Theme.spacingM
            boundsBehavior: Flickable.StopAtBounds
            model: page.history.runs
            delegate: RunRow {
                width: ListView.view.width
                onClicked: page.history.open(runId)
            }
        }
    }

    // One past run: what and when on the left, clean count and best delay on the right.
    component RunRow: AbstractButton {
        id: row
        required property int index
        required property var runId
        required property string when
        required property string age
        required property string range
        required property string kind
        required property int cleanCount
        required property int bestDelayMs
        required property bool stopped
        readonly property string cleanText: qsTr("%1 clean").arg(cleanCount)
        readonly property string bestText: bestDelayMs >= 0 ? qsTr("best %1 ms").arg(bestDelayMs) : qsTr("none clean")

        objectName: "runRow"
        focusPolicy: Qt.StrongFocus
        padding: 14
        Accessible.role: Accessible.Button
        Accessible.name: (stopped ? qsTr("%1, %2, %3, %4, %5, stopped") : qsTr("%1, %2, %3, %4, %5"))
            .arg(kind).arg(when).arg(range).arg(cleanText).arg(bestText)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: RippleSurface {
            control: row
            radius: Theme.insetRadius
            fillColor: Theme.alpha(Theme.glassTint, Theme.alphaFaint)
            edgeColor: row.visualFocus ? Theme.accent : Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
        }
        contentItem: RowLayout {
            spacing: Theme.spacingL
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    Layout.fillWidth: true
                    text: row.range
                    color: Theme.primaryText
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.body
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: (row.stopped ? qsTr("%1 · %2 · %3 · stopped") : qsTr("%1 · %2 · %3")).arg(row.kind).arg(row.when).arg(row.age)
                    color: Theme.mutedText
                    font.pixelSize: Theme.labelS
                    elide: Text.ElideRight
                }
            }
            ColumnLayout {
                spacing: 3
                Text {
                    Layout.alignment: Qt.AlignRight
                    text: row.cleanText
                    color: row.cleanCount > 0 ? Theme.accent : Theme.mutedText
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.labelM
                    font.weight: Font.Bold
                }
                Text {
                    Layout.alignment: Qt.AlignRight
                    text: row.bestText
                    color: row.bestDelayMs >= 0 ? Theme.latencyColor(row.bestDelayMs) : Theme.mutedText
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.labelS
                }
            }
        }
    }

    // One address of an opened run; a click copies it.
    component AddressRow: AbstractButton {
        id: address
        required property string ip
        required property int delayMs
        property int rank: 0
        property string age: ""
        objectName: "openedRow"
        focusPolicy: Qt.StrongFocus
        padding: 10
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("%1, %2 ms, %3").arg(ip).arg(delayMs).arg(age)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: page.copy.copyIp(ip, qsTr("Copied %1").arg(ip))
        background: RippleSurface {
            control: address
            radius: Theme.insetRadius
            fillColor: Theme.alpha(Theme.glassTint, Theme.alphaWhisper)
            edgeColor: address.visualFocus ? Theme.accent : Theme.alpha(Theme.glassEdge, Theme.alphaTint)
        }
        contentItem: RowLayout {
            spacing: Theme.spacingL
            Text {
                text: String(address.rank).padStart(2, "0")
                color: Theme.mutedText
                font.family: Theme.monoFamily
                font.pixelSize: Theme.labelM
            }
            Text {
                Layout.fillWidth: true
                text: address.ip
                color: Theme.primaryText
                font.family: Theme.monoFamily
                font.pixelSize: Theme.body
                font.weight: Font.DemiBold
            }
            Text {
                text: qsTr("%1 ms").arg(address.delayMs)
                color: Theme.latencyColor(address.delayMs)
                font.family: Theme.monoFamily
                font.pixelSize: Theme.body
                font.weight: Font.DemiBold
            }
        }
    }
}
