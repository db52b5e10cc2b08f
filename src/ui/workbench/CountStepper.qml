import QtQuick
import Mosswick.Ui

// The count of configs: "−" and "+" keys that repeat while held, the value
// between.
Rectangle {
    id: stepper

    required property ConfigBuilder builder
    // How long a held key waits before it repeats, and between repeats.
    required property int holdMs
    required property int repeatMs
    // True while either key is held down.
    readonly property bool held: countDown.pressed || countUp.pressed

    implicitWidth: keys.implicitWidth + 8
    implicitHeight: keys.implicitHeight + 8
    radius: Theme.rowRadius
    color: Theme.alpha(Theme.background, Theme.alphaWell)
    border.width: 1
    border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)

    Row {
        id: keys
        anchors.centerIn: parent
        spacing: Theme.spacingS
        HoldRepeatButton {
            id: countDown
            objectName: "countDown"
            face: "\u2212"
            label: qsTr("Fewer configs")
            holdDelay: stepper.holdMs
            repeatInterval: stepper.repeatMs
            enabled: stepper.builder.genCount > 1
            onStep: stepper.builder.setCount(stepper.builder.genCount - 1)
        }
        Text {
            objectName: "countValue"
            width: 40
            height: 40
            text: stepper.builder.genCount
            color: Theme.primaryText
            font.family: Theme.monoFamily
            font.pixelSize: Theme.heading2
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("%n configs", "", stepper.builder.genCount)
        }
        HoldRepeatButton {
            id: countUp
            objectName: "countUp"
            face: "+"
            label: qsTr("More configs")
            holdDelay: stepper.holdMs
            repeatInterval: stepper.repeatMs
            enabled: stepper.builder.genCount < stepper.builder.maxCount
            onStep: stepper.builder.setCount(stepper.builder.genCount + 1)
        }
    }
}
