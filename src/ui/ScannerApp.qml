pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mosswick.Ui

// The window's root: title, dark theme seeded from teal, page background,
// default font, and the page stack that starts on the home page.
ApplicationWindow {
    id: window

    // The one application controller; every screen rebuilds from it.
    required property AppController controller
    // What the header's gear pushes; a page taking `controller`.
    property Component settingsPage: placeholderPage

    title: "Mosswick"
    width: 460
    height: 820
    visible: true
    color: "#06081a"
    locale: Qt.locale("en_US")
    font.family: Theme.sansFamily
    font.pixelSize: 14

    Material.theme: Material.Dark
    Material.accent: Theme.teal
    Material.primary: Theme.teal
    Material.background: Theme.background
    Material.foreground: Theme.primaryText

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: HomePage {
            controller: window.controller
            onSettingsRequested: stack.push(window.settingsPage, {controller: window.controller})
            onCloseRequested: window.close()
        }
    }

    // Stands in for the appearance page until it exists: a way back, nothing else.
    Component {
        id: placeholderPage
        FocusScope {
            required property AppController controller
            focus: true
            Keys.onEscapePressed: stack.pop()
            Rectangle { anchors.fill: parent; color: Theme.background }
            IconTap {
                x: 18
                y: 20
                iconName: "back"
                tooltip: "Back"
                focus: true
                onClicked: stack.pop()
            }
            Text {
                anchors.centerIn: parent
                text: "Appearance settings"
                color: Theme.secondaryText
                font.pixelSize: 15
                font.weight: Font.Bold
            }
        }
    }
}
