import QtQuick
import Mosswick.Ui

// Teal status dot with a ring that swells to 9 px and fades, every 1600 ms.
Item {
    id: dot

    property real pulse: 0

    implicitWidth: 7
    implicitHeight: 7

    NumberAnimation on pulse {
        from: 0
        to: 1
        duration: 1600
        loops: Animation.Infinite
        running: true
    }

    // Hard-edged shadow: the dot grown by 9 * pulse, fading out.
    Rectangle {
        readonly property real spread: 9 * dot.pulse
        anchors.centerIn: parent
        width: dot.width + 2 * spread
        height: width
        radius: width / 2
        color: Theme.alpha(Theme.accent, (1 - dot.pulse) * 0.55)
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.accent
    }
}
