import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// The primary action button, filled with the brand gradient. While flowing the
// gradient slides one button width to each side and back every 4200 ms.
KitButton {
    id: button

    property string iconName: ""
    property real radius: Theme.buttonRadius
    property real fontSize: 16
    property bool flowing: false
    // Deep shadows, or light ones that are cheaper to draw.
    property bool richShadows: true

    // The back-and-forth clock, kept as a 0..1 phase over both directions so
    // that pausing and resuming continues from the current value.
    property real flowPhase: 0
    readonly property real flowValue: flowPhase < 0.5 ? 2 * flowPhase : 2 - 2 * flowPhase
    readonly property real shift: flowing ? 2 * flowValue - 1 : 0
    readonly property color accent: flowing ? Theme.danger : Theme.action

    implicitHeight: 58
    readonly property real iconSpace: iconName.length > 0 ? 28 : 0
    implicitWidth: labelText.implicitWidth + iconSpace + 40
    padding: 0

    LoopClock {
        target: button
        property: "flowPhase"
        duration: 2 * 4200
        active: button.flowing
    }

    background: Item {
        BoxShadow {
            anchors.fill: parent
            radius: button.radius
            color: Theme.alpha(button.accent, button.richShadows ? 0.45 : 0.38)
            spread: button.richShadows ? -8 : -6
            offsetY: button.richShadows ? 12 : 8
            blur: button.richShadows ? 28 : 16
        }
        BoxShadow {
            anchors.fill: parent
            visible: button.richShadows
            radius: button.radius
            color: Theme.alpha(Theme.accent, Theme.alphaMuted)
            spread: -4
            offsetY: 4
            blur: 14
        }
        GradientRect {
            objectName: "gradient"
            anchors.fill: parent
            radius: button.radius
            colors: Theme.brandColors
            stops: Theme.rampStops
            begin: Qt.point(button.shift - 1, -0.35)
            end: Qt.point(button.shift + 1, 0.35)
        }
        RippleSurface {
            anchors.fill: parent
            control: button
            radius: button.radius
        }
        // Keyboard focus ring, just outside the gradient.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: button.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.primaryText
            visible: button.visualFocus
        }
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.spacingL

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                size: 18
                color: Theme.darkText
            }
            Text {
                id: labelText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, button.width - 24 - button.iconSpace))
                text: button.label
                color: Theme.darkText
                font.family: Theme.sansFamily
                font.pixelSize: button.fontSize
                font.weight: Font.ExtraBold
                font.letterSpacing: 0.2
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
        }
    }
}
