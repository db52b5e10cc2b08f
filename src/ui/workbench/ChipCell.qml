import QtQuick
import Mosswick.Ui

// A builder row's chip: measuring, dead, stale, or the delay with the change
// from the last re-test beside it; after a re-test, what the address carries
// in MB/s beside that.
Row {
    id: chip

    required property ConfigBuilder builder
    property int kind: ChipKind.Stale
    property int ms: 0
    property int delta: 0
    property int speedState: SpeedState.None
    property real speedMbps: 0

    objectName: "chip"
    spacing: Theme.spacingS

    Pill {
        visible: chip.kind === ChipKind.Measuring
        anchors.verticalCenter: parent.verticalCenter
        text: "\u00b7\u00b7\u00b7"
        tint: Theme.mutedText
        mono: true
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Measuring")
    }
    Pill {
        visible: chip.kind === ChipKind.Dead
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Dead")
        tint: Theme.danger
    }
    Pill {
        visible: chip.kind === ChipKind.Stale
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("stale")
        tint: Theme.stale
    }
    Text {
        objectName: "deltaLabel"
        visible: chip.kind === ChipKind.Latency && chip.delta !== 0
        anchors.verticalCenter: parent.verticalCenter
        text: visible ? chip.builder.deltaLabel(chip.delta) : ""
        color: chip.delta > 0 ? Theme.success : Theme.danger
        font.family: Theme.monoFamily
        font.pixelSize: Theme.labelS
        font.weight: Font.Bold
    }
    LatencyChip {
        objectName: "delayChip"
        visible: chip.kind === ChipKind.Latency
        anchors.verticalCenter: parent.verticalCenter
        delayMs: chip.ms
        // The arrow beside it is a glyph; say what it means.
        Accessible.name: chip.delta > 0 ? qsTr("%1 ms, %2 ms faster than before").arg(chip.ms).arg(chip.delta)
                       : chip.delta < 0 ? qsTr("%1 ms, %2 ms slower than before").arg(chip.ms).arg(-chip.delta)
                       : qsTr("%1 ms").arg(chip.ms)
    }
    Pill {
        objectName: "speedChip"
        visible: chip.speedState !== SpeedState.None
        anchors.verticalCenter: parent.verticalCenter
        text: chip.speedState === SpeedState.Measured ? qsTr("%1 MB/s").arg(chip.speedMbps.toFixed(1))
            : chip.speedState === SpeedState.Measuring ? "\u00b7\u00b7\u00b7 MB/s" : "\u2014 MB/s"
        tint: chip.speedState === SpeedState.Measured ? Theme.accent : Theme.mutedText
        mono: true
        Accessible.role: Accessible.StaticText
        Accessible.name: chip.speedState === SpeedState.Measured ? text
            : chip.speedState === SpeedState.Measuring ? qsTr("Measuring speed") : qsTr("Speed not measured")
    }
}
