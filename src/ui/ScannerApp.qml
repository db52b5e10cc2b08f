import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mosswick.Ui

// The window's root: title, dark theme seeded from teal, page background,
// default font. The screens are shown inside it.
ApplicationWindow {
    id: window

    // The one application controller; every screen rebuilds from it.
    required property AppController controller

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
}
