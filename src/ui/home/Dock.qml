import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Mosswick.Ui

// The bottom dock: "Copy top 5" and "Build configs" over a fade of the page
// background, with what lies behind it blurred when the dock blur is on.
Item {
    id: dock

    required property ScanSession session
    required property ServerIntake intake
    required property CopyActions copy
    required property Appearance appearance
    // What scrolls behind the dock, which the blur reads.
    property Item blurSource: null
    // The dock's area in the source's coordinates; the page keeps it current
    // as the source scrolls.
    property rect blurSourceRect
    readonly property bool blurActive: appearance.dockBlur && blurSource !== null

    signal buildConfigs()

    implicitHeight: 54 + 14 + 24

    // The dock is solid to the pointer: a press on its fade or on a disabled
    // button must not reach the page scrolled beneath it. Wheel turns still
    // scroll the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = false }
    }

    // The blurred copy is taken again when what lies beneath can have changed
    // (a scroll, a resize, the controller's news), not on every step of an
    // animation there: a live copy asks for one more frame after each change
    // of its source, which would double the frames of a window at rest.
    signal refreshBlur()
    onBlurSourceRectChanged: refreshBlur()
    // One copy per turn of the event loop, however many values changed in it.
    function queueRefresh() { Qt.callLater(dock.refreshNow) }
    function refreshNow() { dock.refreshBlur() }
    Connections {
        target: dock.session
        function onStateChanged() { dock.queueRefresh() }
        function onProgressChanged() { dock.queueRefresh() }
        function onResultCountChanged() { dock.queueRefresh() }
    }
    Connections {
        target: dock.intake
        function onChanged() { dock.queueRefresh() }
    }

    Loader {
        anchors.fill: parent
        active: dock.blurActive
        sourceComponent: Item {
            clip: true
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                visible: false
                live: false
                sourceItem: dock.blurSource
                sourceRect: dock.blurSourceRect
                Connections {
                    target: dock
                    function onRefreshBlur() { behind.scheduleUpdate() }
                }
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
            GradientStop { position: 0.0; color: Theme.alpha(Theme.background, Theme.alphaClear) }
            GradientStop { position: 0.36; color: Theme.alpha(Theme.background, Theme.alphaFade) }
            GradientStop { position: 1.0; color: Theme.alpha(Theme.background, Theme.alphaOpaque) }
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.pageMargin
        anchors.rightMargin: Theme.pageMargin
        anchors.bottomMargin: 14
        spacing: Theme.spacingL

        TintButton {
            objectName: "copyTop5"
            Layout.fillWidth: true
            Layout.preferredWidth: 100
            Layout.preferredHeight: 54
            label: qsTr("Copy top 5")
            radius: Theme.dockRadius
            enabled: dock.session.results.count > 0
            onClicked: dock.copy.copyTop5()
        }
        GradientButton {
            richShadows: dock.appearance.richShadows
            objectName: "buildConfigs"
            Layout.fillWidth: true
            Layout.preferredWidth: 125
            Layout.preferredHeight: 54
            label: qsTr("Build configs")
            iconName: "add"
            radius: Theme.dockRadius
            fontSize: 15
            flowing: false
            hint: qsTr("Ctrl+Shift+C generates and copies the configs at once")
            onClicked: dock.buildConfigs()
        }
    }
}
