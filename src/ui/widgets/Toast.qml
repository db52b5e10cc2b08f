import QtQuick
import Mosswick.Ui

// A light pill near the bottom that shows a short message for `duration` ms
// after the last one; a new message replaces the text at once and restarts the
// wait. The text stays while it fades out. It never takes pointer input.
Item {
    id: toast

    property real baseY: 0
    property real maxWidth: 400
    property string text: ""
    property bool shown: false
    // Deep shadows, or light ones that are cheaper to draw.
    property bool richShadows: true
    // How long a message stays, in ms.
    required property int duration

    // Every message shown, also one equal to the last (for listeners and tests).
    signal shownMessage(string message)

    function show(message: string) {
        text = message;
        shownMessage(message);
        shown = true;
        hideTimer.restart();
    }

    width: Math.min(maxWidth, label.implicitWidth + 36)
    height: label.implicitHeight + 24
    y: baseY + (shown ? 0 : 0.35 * height)
    opacity: shown ? 1 : 0
    enabled: false
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
    Accessible.ignored: !shown

    Behavior on opacity { NumberAnimation { duration: Theme.fadeDuration } }
    Behavior on y { EasedAnimation { duration: Theme.moveDuration } }

    Timer {
        id: hideTimer
        interval: toast.duration
        onTriggered: toast.shown = false
    }

    BoxShadow {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(Theme.shadow, Theme.alphaHalf)
        offsetY: 12
        spread: -6
        blur: toast.richShadows ? 30 : 16
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.toastFill
    }

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.maxWidth - 36)
        text: toast.text
        color: Theme.darkText
        font.pixelSize: Theme.body
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
