import QtQuick
import Mosswick.Ui

// A builder row's chip: measuring, dead, stale, or the delay with the change
// from the last re-test beside it; after a re-test, what the address carries
// in MB/s beside that.
Row {
    id: chip

    required property AppController controller
    property string kind: "stale"
    property int ms: 0
    property int delta: 0
    // "measuring", "speed", "failed", or empty before a re-test.
    property string speedKind: ""
    property real speedMbps: 0

    objectName: "chip_" + kind
    spacing: Theme.spacingS

    Pill {
        visible: chip.kind === "measuring"
        anchors.verticalCenter: parent.verticalCenter
        text: "\u00b7\u00b7\u00b7"
        tint: Theme.mutedText
        mono: true
        Accessible.role: Accessible.StaticText
        Accessible.name: "Measuring"
    }
    Pill {
        visible: chip.kind === "dead"
        anchors.verticalCenter: parent.verticalCenter
        text: "Dead"
        tint: Theme.rose
    }
    Pill {
        visible: chip.kind === "stale"
        anchors.verticalCenter: parent.verticalCenter
        text: "stale"
        tint: Theme.gold
    }
    Text {
        objectName: "deltaLabel"
        visible: chip.kind === "latency" && chip.delta !== 0
        anchors.verticalCenter: parent.verticalCenter
        text: visible ? chip.controller.builder.deltaLabel(chip.delta) : ""
        color: chip.delta > 0 ? Theme.mint : Theme.rose
        font.family: Theme.monoFamily
        font.pixelSize: 11
        font.weight: Font.Bold
    }
    LatencyChip {
        visible: chip.kind === "latency"
        anchors.verticalCenter: parent.verticalCenter
        delayMs: chip.ms
    }
    Pill {
        objectName: "speedChip"
        visible: chip.speedKind.length > 0
        anchors.verticalCenter: parent.verticalCenter
        text: chip.speedKind === "speed" ? chip.speedMbps.toFixed(1) + " MB/s"
            : chip.speedKind === "measuring" ? "\u00b7\u00b7\u00b7 MB/s" : "\u2014 MB/s"
        tint: chip.speedKind === "speed" ? Theme.teal : Theme.mutedText
        mono: true
        Accessible.role: Accessible.StaticText
        Accessible.name: chip.speedKind === "speed" ? text
            : chip.speedKind === "measuring" ? "Measuring speed" : "Speed not measured"
    }
}
