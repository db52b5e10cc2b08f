import QtQuick
import QtQuick.Layouts
import Mosswick.Ui

// What a scan does after the three-probe test: extra rounds over the clean
// addresses (loss and jitter) and a download from the best few (MB/s).
// Both off by default; every change is saved at once.
ColumnLayout {
    id: card

    required property ScanTuning tuning
    required property int holdMs
    required property int repeatMs
    property bool richShadows: true

    spacing: Theme.spacingXl

    SectionLabel { label: qsTr("Scan"); Layout.topMargin: 8 }
    GlassCard {
        Layout.fillWidth: true
        richShadows: card.richShadows
        implicitHeight: rows.implicitHeight + 2 * (inset + 1)
        ColumnLayout {
            id: rows
            width: parent.width
            spacing: Theme.spacingXl
            TuningRow {
                objectName: "roundsSetting"
                title: qsTr("Extra rounds")
                description: qsTr("Tests every clean address this many more times after the scan, for its loss and jitter. 0 keeps the single test.")
                value: card.tuning.rounds
                most: card.tuning.mostRounds
                valueText: card.tuning.rounds === 0 ? qsTr("Off") : "+" + card.tuning.rounds
                lessName: qsTr("Fewer extra rounds")
                moreName: qsTr("More extra rounds")
                onChosen: (n) => card.tuning.rounds = n
            }
            TuningRow {
                objectName: "speedSetting"
                title: qsTr("Speed test")
                description: qsTr("Measures the download speed of the best addresses after the scan, one after another.")
                value: card.tuning.speedCount
                most: card.tuning.mostSpeedTests
                valueText: card.tuning.speedCount === 0 ? qsTr("Off") : qsTr("Best %n", "", card.tuning.speedCount)
                lessName: qsTr("Measure fewer addresses")
                moreName: qsTr("Measure more addresses")
                onChosen: (n) => card.tuning.speedCount = n
            }
        }
    }

    component TuningRow: RowLayout {
        id: row
        required property string title
        required property string description
        required property int value
        required property int most
        required property string valueText
        required property string lessName
        required property string moreName
        signal chosen(int n)

        Layout.fillWidth: true
        spacing: Theme.spacingL
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            Text {
                text: row.title
                color: Theme.primaryText
                font.pixelSize: Theme.labelL
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                text: row.description
                color: Theme.mutedText
                font.pixelSize: Theme.labelM
                wrapMode: Text.WordWrap
            }
        }
        HoldRepeatButton {
            objectName: row.objectName + "Less"
            face: "\u2212"
            label: row.lessName
            holdDelay: card.holdMs
            repeatInterval: card.repeatMs
            enabled: row.value > 0
            onStep: row.chosen(row.value - 1)
        }
        Text {
            objectName: row.objectName + "Value"
            Layout.preferredWidth: 84
            horizontalAlignment: Text.AlignHCenter
            text: row.valueText
            color: Theme.primaryText
            font.family: Theme.monoFamily
            font.pixelSize: Theme.labelL
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: row.title + ": " + text
        }
        HoldRepeatButton {
            objectName: row.objectName + "More"
            face: "+"
            label: row.moreName
            holdDelay: card.holdMs
            repeatInterval: card.repeatMs
            enabled: row.value < row.most
            onStep: row.chosen(row.value + 1)
        }
    }
}
