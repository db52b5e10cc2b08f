import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// On/off switch that reports a tap, Space or Enter through toggled(wanted);
// it shows `value`, which changes only when its caller sets it.
KitButton {
    id: appSwitch

    required property bool value
    signal toggled(bool wanted)

    implicitWidth: 44
    implicitHeight: 24
    padding: 0
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: value
    onClicked: toggled(!value)

    background: Rectangle {
        radius: height / 2
        color: appSwitch.value ? Theme.alpha(Theme.accent, Theme.alphaDense) : Theme.alpha(Theme.glassEdge, Theme.alphaRim)
        border.width: appSwitch.visualFocus ? 2 : 0
        border.color: Theme.accent
        Behavior on color { ColorAnimation { duration: Theme.quickDuration; easing.type: Easing.Linear } }
    }

    contentItem: Item {
        Rectangle {
            objectName: "knob"
            width: 18
            height: 18
            radius: 9
            y: (appSwitch.height - height) / 2
            x: Theme.switchKnobX(appSwitch.value)
            color: Theme.primaryText
            Behavior on x { NumberAnimation { duration: Theme.quickDuration; easing.type: Easing.Linear } }
        }
    }
}
