import QtQuick
import Mosswick.Ui

// The empty-results emblem; the satellites circle while spinning and stay
// where they are when it stops.
Item {
    id: art

    property bool spinning: true
    property real size: 112
    property real spin: 0

    implicitWidth: size
    implicitHeight: size

    LoopClock {
        target: art
        property: "spin"
        duration: 14000
        active: art.spinning
    }

    OrbitPainter {
        anchors.fill: parent
        // In steps of 1/30 s, as the backdrop drifts: an idle window draws
        // no more than 30 frames a second for its decorations.
        spin: Math.floor(art.spin * 14 * 30) / (14 * 30)
    }
}
