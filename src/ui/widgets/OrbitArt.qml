import QtQuick
import Mosswick.Ui

// The empty-results emblem; the satellites circle while spinning and stay
// where they are when it stops.
Item {
    id: art

    property bool spinning: true
    property real size: 112
    property real spin: 0
    // One turn of the satellites, in seconds.
    readonly property real cycle: 14

    implicitWidth: size
    implicitHeight: size

    LoopClock {
        target: art
        property: "spin"
        duration: art.cycle * 1000
        active: art.spinning
    }

    OrbitPainter {
        anchors.fill: parent
        // In decoration frame steps, as the backdrop drifts.
        spin: Math.floor(art.spin * art.cycle * Theme.decorationFps) / (art.cycle * Theme.decorationFps)
    }
}
