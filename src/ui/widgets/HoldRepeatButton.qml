import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// A key that steps once when pressed and, held, keeps stepping: after
// `holdDelay` ms once every `repeatInterval` ms until release. The repeat never
// looks at `enabled` again, so a held "+" past the limit keeps asking and the
// controller clamps.
KitButton {
    id: key

    // The glyph on the key; `label` stays its accessible name.
    property string face: ""
    required property int holdDelay
    required property int repeatInterval

    // Emitted once on press and at every repeat tick.
    signal step()

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    autoRepeat: false
    opacity: enabled ? 1 : 0.35

    function stopTimers() {
        startDelay.stop();
        ticker.stop();
    }

    // The delay starts before the step: a step that disables this key (the
    // count reaching its limit) cancels the press, and that must stop it.
    onPressed: {
        stopTimers();
        startDelay.start();
        step();
    }
    onReleased: stopTimers()
    onCanceled: stopTimers()
    Component.onDestruction: stopTimers()
    // Space presses and holds like a pointer does; Enter is one step.
    Keys.onReturnPressed: (event) => { event.accepted = true; if (enabled) step() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (enabled) step() }

    Timer {
        id: startDelay
        interval: key.holdDelay
        onTriggered: ticker.start()
    }
    Timer {
        id: ticker
        interval: key.repeatInterval
        repeat: true
        onTriggered: key.step()
    }

    background: RippleSurface {
        control: key
        radius: Theme.controlRadius
        fillColor: Theme.alpha(Theme.glassTint, Theme.alphaTrack)
    }
    contentItem: Text {
        text: key.face
        color: Theme.primaryText
        font.family: Theme.sansFamily
        font.pixelSize: Theme.title
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
