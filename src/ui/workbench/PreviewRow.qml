pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// One config in the builder: number, link name (several links), address or
// pick field, hand-pick dot, STALE badge, chip, copy button.
Rectangle {
    id: row

    required property int index
    required property string ip
    required property bool hasIp
    required property bool overridden
    required property bool pickStale
    required property string name
    required property int chipKind
    required property int chipMs
    required property int chipDelta
    required property int speedState
    required property real speedMbps

    required property ConfigBuilder builder
    required property CopyActions copy
    // Several links: each row shows its link's name.
    property bool severalLinks: false

    // A tap on the pick field.
    signal pickRequested()

    readonly property bool pickable: row.builder.mode === BuildMode.Custom && hasIp

    implicitHeight: line.implicitHeight + 20
    radius: Theme.rowRadius
    color: Theme.alpha(Theme.glassTint, Theme.alphaFaint)
    border.width: 1
    border.color: Theme.alpha(Theme.glassEdge, Theme.alphaSubtle)
    Accessible.role: Accessible.ListItem
    Accessible.name: hasIp ? qsTr("Config %1, %2").arg(index + 1).arg(ip) : qsTr("Config %1, no address").arg(index + 1)

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: Theme.spacingM

        Text {
            Layout.preferredWidth: 20
            text: (row.index + 1 < 10 ? "0" : "") + (row.index + 1)
            color: Theme.mutedText
            font.family: Theme.monoFamily
            font.pixelSize: Theme.labelS
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                visible: row.severalLinks
                Layout.fillWidth: true
                text: row.name
                color: Theme.mutedText
                font.pixelSize: Theme.labelS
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
                font.pixelSize: Theme.labelL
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
                label: qsTr("Choose the IP for config %1: %2").arg(row.index + 1).arg(row.ip)
                onClicked: row.pickRequested()
                background: RippleSurface {
                    control: pickField
                    radius: Theme.controlRadius
                    fillColor: Theme.alpha(Theme.background, Theme.alphaWell)
                    edgeColor: Theme.alpha(Theme.glassEdge, Theme.alphaSelected)
                }
                contentItem: RowLayout {
                    spacing: Theme.spacingS
                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: 10
                        text: row.ip
                        color: Theme.primaryText
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.body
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
            color: Theme.action
            Accessible.role: Accessible.Indicator
            Accessible.name: qsTr("Picked by hand")
        }

        Rectangle {
            objectName: "staleBadge"
            visible: row.pickStale
            implicitWidth: staleText.implicitWidth + 12
            implicitHeight: staleText.implicitHeight + 4
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Theme.alpha(Theme.caution, Theme.alphaMedium)
            Text {
                id: staleText
                anchors.centerIn: parent
                text: qsTr("STALE")
                color: Theme.caution
                font.pixelSize: Theme.labelXs
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.6
            }
        }

        ChipCell {
            builder: row.builder
            kind: row.chipKind
            ms: Math.max(0, row.chipMs)
            delta: row.chipDelta
            speedState: row.speedState
            speedMbps: row.speedMbps
        }

        IconTap {
            objectName: "rowQr"
            visible: row.hasIp
            iconName: "qr"
            tooltip: qsTr("Show config #%1 as a QR code").arg(row.index + 1)
            onClicked: {
                qrPopup.link = row.copy.rowLink(row.index);
                qrPopup.open();
            }
            LinkQrPopup {
                id: qrPopup
                title: qsTr("Config #%1").arg(row.index + 1)
            }
        }
        IconTap {
            objectName: "rowCopy"
            iconName: row.copy.copiedRow === row.index ? "check" : "copy"
            tooltip: qsTr("Copy config #%1").arg(row.index + 1)
            onClicked: row.copy.copyRowConfig(row.index)
        }
    }
}
