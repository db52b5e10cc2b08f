pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// The clean addresses of the group shown, fastest first: heading and count,
// group chips when the links name several servers, the empty card or the best
// card, and one row for every further address. A new address plays its
// entrance once, the first time it is shown while the page exists.
Column {
    id: section

    required property ScanSession session
    required property ServerIntake intake
    required property CopyActions copy
    required property Appearance appearance
    required property RouteWarning routeWarning
    // The list's order, which the selector above the list sets.
    required property ScanTuning tuning
    readonly property ResultsModel results: session.results
    // What a part of the section has to tell, for the page's toast.
    signal notice(string message)
    // Addresses already on screen; it only grows.
    property var seenIps: ({})
    // The band of the section, in its own coordinates, whose rows draw
    // themselves; the page keeps it around what the viewport shows. Rows
    // outside it keep their place, focus and name but draw nothing, so a long
    // list costs the scene graph only the rows near the screen.
    property real shownTop: -Infinity
    property real shownBottom: Infinity
    // The card of the fastest address, for the page to bring into view.
    readonly property Item bestCard: bestCardItem

    spacing: 0

    function suspectText(ip: string, delayMs: int): string {
        const check = routeWarning;
        return ip.length > 0 && check.implausible(ip, delayMs) ? check.implausibleReason() : "";
    }

    // Entrance flag for an address shown now; the address counts as seen from here on.
    function takeEntrance(ip: string): bool {
        const fresh = !(ip in seenIps);
        seenIps[ip] = true;
        return fresh && appearance.rowAnimations;
    }

    RowLayout {
        width: parent.width
        spacing: Theme.spacingL
        Text {
            text: qsTr("Clean IPs")
            color: Theme.primaryText
            font.pixelSize: Theme.heading2
            font.weight: Font.ExtraBold
            Accessible.role: Accessible.Heading
            Accessible.name: qsTr("Clean IPs, %n", "", section.results.count)
        }
        Rectangle {
            Layout.preferredWidth: Math.max(28, badgeText.implicitWidth + 14)
            Layout.preferredHeight: 24
            radius: height / 2
            color: Theme.alpha(Theme.accent, Theme.alphaEdge)
            border.width: 1
            border.color: Theme.alpha(Theme.accent, Theme.alphaMuted)
            Text {
                id: badgeText
                objectName: "countBadge"
                anchors.centerIn: parent
                text: section.results.count
                color: Theme.accent
                font.family: Theme.monoFamily
                font.pixelSize: Theme.labelM
                font.weight: Font.DemiBold
            }
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "resultsAge"
            visible: section.session.resultsAge.length > 0
            text: section.session.resultsAge
            color: Theme.caution
            font.pixelSize: Theme.labelM
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Results %1").arg(text)
        }
        Text {
            text: [qsTr("by delay"), qsTr("by speed"), qsTr("by stability")][section.tuning.order]
            color: Theme.mutedText
            font.pixelSize: Theme.labelM
            font.weight: Font.DemiBold
        }
    }

    Item { width: 1; height: 10; visible: order.visible }

    // The list's order, which "Copy top 5" and the builder follow.
    Segmented {
        id: order
        objectName: "orderSelector"
        anchors.right: parent.right
        width: 300
        height: 40
        visible: section.results.count > 1
        richShadows: section.appearance.richShadows
        options: [qsTr("Delay"), qsTr("Speed"), qsTr("Stability")]
        selectedIndex: section.tuning.order
        onActivated: (index) => section.tuning.order = index
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("List order")
    }

    Item {
        width: 1
        height: 10
        visible: chips.visible
    }

    ListView {
        id: chips
        objectName: "groupChips"
        width: parent.width
        height: 32
        visible: section.intake.groupLeaders.count > 1
        orientation: ListView.Horizontal
        spacing: Theme.spacingM
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.intake.groupLeaders
        delegate: GroupChip {
            required property int index
            required property string name
            label: name
            selected: index === section.session.selectedGroup
            onClicked: section.session.selectGroup(index)
        }
    }

    Item { width: 1; height: 14 }

    EmptyCard {
        richShadows: section.appearance.richShadows
        objectName: "emptyCard"
        width: parent.width
        visible: section.results.count === 0
        spinning: section.appearance.anim
        // After a scan that found nothing, the card says why.
        failures: section.session.settled && section.session.failures.available ? section.session.failures : null
    }

    BestCard {
        id: bestCardItem
        richShadows: section.appearance.richShadows
        objectName: "bestCard"
        width: parent.width
        visible: section.results.count > 0
        ip: section.results.firstIp
        delayMs: section.results.firstDelayMs
        figures: section.results.firstFigures
        marks: section.results.firstMarks
        suspectText: section.suspectText(ip, delayMs)
        copied: section.copy.copiedIp === ip && ip.length > 0
        onIpChanged: if (ip.length > 0) section.takeEntrance(ip)
        onCopyRequested: {
            section.copy.copyIp(ip, qsTr("Best IP copied"));
        }
    }

    Column {
        id: rowsBox
        objectName: "rows"
        width: parent.width
        spacing: Theme.spacingL
        topPadding: section.results.count > 1 ? 14 : 0

        Repeater {
            objectName: "rowRepeater"
            model: section.results
            // The first entry is the best card; its delegate stays hidden.
            delegate: ResultRow {
                liteRows: section.appearance.liteRows
                required property int index
                width: section.width
                visible: index > 0
                rank: index + 1
                suspectText: section.suspectText(ip, delayMs)
                shown: rowsBox.y + y + height >= section.shownTop && rowsBox.y + y <= section.shownBottom
                onCopyRequested: {
                    section.copy.copyIp(ip, qsTr("Copied %1").arg(ip));
                }
                Component.onCompleted: entrance = section.takeEntrance(ip)
            }
        }
    }

    Item { width: 1; height: 14; visible: saveResults.visible }
    SaveResults {
        id: saveResults
        anchors.right: parent.right
        visible: section.results.count > 0
        results: section.results
        onNotice: (message) => section.notice(message)
    }

    component GroupChip: AbstractButton {
        id: chip
        required property string label
        required property bool selected
        height: 32
        leftPadding: 14
        rightPadding: 14
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: selected
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? Theme.alpha(Theme.accent, Theme.alphaSelected) : Theme.alpha(Theme.glassTint, Theme.alphaFaint)
            border.width: chip.visualFocus ? 2 : 1
            border.color: chip.selected ? Theme.alpha(Theme.accent, Theme.alphaHalf) : Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
        }
        contentItem: Text {
            text: chip.label
            color: chip.selected ? Theme.accent : Theme.secondaryText
            font.pixelSize: Theme.labelM
            font.weight: Font.Bold
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
        }
    }

    component EmptyCard: GlassCard {
        id: empty
        property bool spinning: true
        // Why the last scan found nothing clean; null before a scan and while one runs.
        property FailureSummary failures: null
        inset: 21
        Column {
            y: 8
            width: empty.width - 2 * (empty.inset + 1)
            bottomPadding: 12
            OrbitArt {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 112
                spinning: empty.spinning
            }
            Item { width: 1; height: 14 }
            Text {
                objectName: "emptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("No clean IPs yet")
                color: Theme.primaryText
                font.pixelSize: Theme.heading3
                font.weight: Font.ExtraBold
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 14 }
            Text {
                objectName: "emptyText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(260, parent.width)
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Start a scan. Every IP is verified through a real tunnel, and the fastest ones appear here, ranked.")
                color: Theme.mutedText
                font.pixelSize: Theme.body
                lineHeight: 1.6
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // After a scan that found nothing, why, under the card's own words.
            Column {
                objectName: "failureReasons"
                width: parent.width
                visible: empty.failures !== null
                topPadding: 18
                spacing: Theme.spacingM
                Text {
                    objectName: "failureHeadline"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: empty.failures ? empty.failures.headline : ""
                    color: Theme.danger
                    font.pixelSize: Theme.body
                    font.weight: Font.ExtraBold
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                Text {
                    objectName: "failureAdvice"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(300, parent.width)
                    horizontalAlignment: Text.AlignHCenter
                    text: empty.failures ? empty.failures.advice : ""
                    color: Theme.secondaryText
                    font.pixelSize: Theme.labelM
                    lineHeight: 1.4
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            // What the probes saw, a line per kind, most frequent first.
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(300, parent.width)
                visible: empty.failures !== null
                topPadding: 10
                spacing: Theme.spacingXs
                Repeater {
                    objectName: "failureLines"
                    model: empty.failures ? empty.failures.breakdown : []
                    delegate: Text {
                        required property string modelData
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        color: Theme.secondaryText
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.labelM
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
