import QtQuick
import Mosswick.Ui

// Window backdrop: background with colour washes, and three slowly drifting
// light discs. Each part is its own painted layer; the washes repaint only
// when their flag changes, the discs at most 30 times a second.
Item {
    id: backdrop

    property bool animated: true
    property bool blobs: true
    property bool washes: true
    property bool halfRes: false

    // The drift's cycle in seconds.
    readonly property real cycle: 290
    // 0..1 over the cycle; paused (not reset) when the animation is switched off.
    property real clockValue: 0
    // Seconds into the cycle, in decoration frame steps; 0 while not animated.
    readonly property real time: animated ? Math.floor(clockValue * cycle * Theme.decorationFps) / Theme.decorationFps : 0

    LoopClock {
        target: backdrop
        property: "clockValue"
        duration: backdrop.cycle * 1000
        // A page hidden under another (the home page under the appearance
        // page) keeps its picture but stops its clock.
        active: backdrop.animated && backdrop.blobs && backdrop.visible
    }

    WashPainter {
        anchors.fill: parent
        washes: backdrop.washes
    }

    Loader {
        anchors.fill: parent
        active: backdrop.blobs
        sourceComponent: backdrop.halfRes ? halfResDiscs : fullResDiscs
    }

    Component {
        id: fullResDiscs
        BlobPainter {
            time: backdrop.time
        }
    }

    // A quarter of the pixels, stretched by 2 from the top-left corner. The
    // scene keeps the full size, so the discs stay where they are at full
    // resolution (also for odd sizes).
    Component {
        id: halfResDiscs
        Item {
            BlobPainter {
                width: backdrop.width / 2
                height: backdrop.height / 2
                sceneSize: Qt.size(backdrop.width, backdrop.height)
                transformOrigin: Item.TopLeft
                scale: 2
                time: backdrop.time
            }
        }
    }
}
