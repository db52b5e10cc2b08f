import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Mosswick.Ui

// The bottom dock: "Copy top 5" and "Build configs" over a fade of the page
// background, with what lies behind it blurred when the dock blur is on.
Item {
    id: dock

    required property AppController controller
    // The layer behind the dock (backdrop and content) that the blur reads.
    property Item blurSource: null

    signal buildConfigs()

    implicitHeight: 54 + 14 + 24

    Loader {
        anchors.fill: parent
        active: dock.controller.fxDockBlur && dock.blurSource !== null
        sourceComponent: Item {
            clip: true
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                visible: false
                sourceItem: dock.blurSource
                sourceRect: dock.blurSource.mapFromItem(dock, 0, 0, dock.width, dock.height)
            }
            GaussianBlur {
                anchors.fill: parent
                source: behind
                deviation: 14
                radius: 32
                samples: 65
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.alpha(Theme.background, 0) }
            GradientStop { position: 0.36; color: Theme.alpha(Theme.background, 0.88) }
            GradientStop { position: 1.0; color: Theme.alpha(Theme.background, 0.96) }
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.bottomMargin: 14
        spacing: 10

        TintButton {
            objectName: "copyTop5"
            Layout.fillWidth: true
            Layout.preferredWidth: 100
            Layout.preferredHeight: 54
            label: "Copy top 5"
            tint: "#ffa9b8d8"
            radius: 19
            enabled: dock.controller.results.count > 0
            onClicked: dock.controller.copyTop5()
        }
        GradientButton {
            objectName: "buildConfigs"
            Layout.fillWidth: true
            Layout.preferredWidth: 125
            Layout.preferredHeight: 54
            label: "Build configs"
            iconName: "add"
            radius: 19
            fontSize: 15
            flowing: false
            onClicked: dock.buildConfigs()
        }
    }
}
