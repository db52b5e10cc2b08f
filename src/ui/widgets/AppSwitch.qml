import QtQuick
import Mosswick.Ui

// On/off switch that only reports taps: it changes when its caller rebuilds it.
Item {
    id: appSwitch

    required property bool value
    property var changeAction: null

    implicitWidth: 44
    implicitHeight: 24

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: appSwitch.value ? Theme.alpha(Theme.teal, 0.7) : Theme.alpha(Theme.glassEdge, 0.18)
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Linear } }
    }

    Rectangle {
        objectName: "knob"
        width: 18
        height: 18
        radius: 9
        y: (appSwitch.height - height) / 2
        x: Theme.switchKnobX(appSwitch.value)
        color: Theme.primaryText
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
    }

    TapHandler {
        onTapped: if (typeof appSwitch.changeAction === "function") appSwitch.changeAction(!appSwitch.value)
    }
}
