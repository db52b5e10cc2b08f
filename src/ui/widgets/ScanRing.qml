import QtQuick
import Qt5Compat.GraphicalEffects
import Mosswick.Ui

// Circular progress gauge with content on its centre. The shown value eases to
// each new target, retargeting from wherever it is.
Item {
    id: ring

    property real progress: 0
    property bool glow: true
    property bool glowBlur: true
    default property alias content: centre.data
    property real size: 176

    readonly property real target: Math.max(0, Math.min(1, progress))
    property real shownProgress: 0
    readonly property real unit: width / 120
    readonly property bool blurredHalo: glow && glowBlur

    implicitWidth: size
    implicitHeight: size
    Component.onCompleted: shownProgress = Qt.binding(() => ring.target)

    Behavior on shownProgress {
        NumberAnimation {
            duration: Theme.progressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.progressCurve
        }
    }

    // Cheap forms: one painter draws track, stepped halo (or none) and arc.
    // Blurred form: the halo gets its own painter and blur pass between the
    // track and the arc. A painter is given the progress only while it draws
    // it, so the bare track and a hidden arc never repaint as the ring moves.
    RingPainter {
        anchors.fill: parent
        progress: ring.blurredHalo ? 0 : ring.shownProgress
        glow: ring.glow
        glowBlur: ring.glowBlur
        parts: ring.blurredHalo ? RingPainter.Track : RingPainter.All
    }

    Loader {
        anchors.fill: parent
        active: ring.blurredHalo && ring.shownProgress > 0
        sourceComponent: Item {
            RingPainter {
                id: halo
                anchors.fill: parent
                visible: false
                progress: ring.shownProgress
                glow: true
                glowBlur: true
                parts: RingPainter.Halo
            }
            GaussianBlur {
                anchors.fill: parent
                source: halo
                deviation: 8 * ring.unit
                radius: Math.ceil(2.5 * deviation)
                samples: 2 * radius + 1
                transparentBorder: true
            }
        }
    }

    RingPainter {
        anchors.fill: parent
        visible: ring.blurredHalo
        progress: ring.blurredHalo ? ring.shownProgress : 0
        glow: true
        glowBlur: true
        parts: RingPainter.Arc
    }

    Item {
        id: centre
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
