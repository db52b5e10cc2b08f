import QtQuick
import Mosswick.Ui

// The scan panel: the ring with the count of probed addresses, the address
// being probed, what is going on or what to do next, and the main button
// that starts, stops and resumes the scan.
GlassCard {
    id: hero
    richShadows: hero.appearance.richShadows

    required property ScanSession session
    required property Appearance appearance
    // The start / stop button, for the page to keep in view.
    readonly property Item mainButton: mainButton

    inset: 19 // 20 with the card's edge; the column adds 2 at the top

    Column {
        y: 2
        bottomPadding: 2 // 20 below with the card's inset
        width: hero.width - 2 * (hero.inset + 1)
        spacing: 0

        ScanRing {
            objectName: "ring"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 176
            progress: hero.session.scanned / hero.session.hostCount
            glow: hero.appearance.ringGlow
            glowBlur: hero.appearance.glowBlur
            Accessible.role: Accessible.ProgressBar
            Accessible.name: qsTr("%1 of %2 probed").arg(hero.session.scanned).arg(hero.session.hostCount)

            Column {
                spacing: Theme.spacingS
                Text {
                    objectName: "count"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: hero.session.scanned
                    color: Theme.primaryText
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.figureL
                    font.weight: Font.DemiBold
                    font.letterSpacing: -1
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("of %1").arg(hero.session.hostCount)
                    color: Theme.mutedText
                    font.pixelSize: Theme.labelM
                    font.weight: Font.Bold
                }
            }
        }

        Item { width: 1; height: 18 }

        Text {
            objectName: "addressLine"
            width: parent.width
            height: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: hero.session.done ? "" : (hero.session.currentIp.length > 0 ? hero.session.currentIp : "—")
            color: Theme.secondaryText
            font.family: Theme.monoFamily
            font.pixelSize: Theme.body
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { width: 1; height: 10 }

        Text {
            objectName: "description"
            width: parent.width
            height: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: hero.session.scanDescription
            color: Theme.mutedText
            font.pixelSize: Theme.body
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { width: 1; height: 18 }

        GradientButton {
            id: mainButton
            richShadows: hero.appearance.richShadows
            objectName: "mainButton"
            width: parent.width
            height: 58
            radius: Theme.buttonRadius
            fontSize: 16
            label: hero.session.mainButtonLabel
            iconName: hero.session.mainButtonIcon
            flowing: hero.session.scanning && hero.appearance.buttonFlow
            hint: qsTr("Ctrl+Enter starts or stops the scan")
            onClicked: hero.session.toggleScan()
        }
    }
}
