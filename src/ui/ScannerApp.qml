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
    // What the header's gear pushes; a page taking `appearance`.
    property Component settingsPage: appearancePage

    title: qsTr("Mosswick")
    width: 460
    // No taller than the screen leaves free (a 1366 x 768 laptop), and never
    // so small that the dock and the scan button are out of reach.
    height: Screen.desktopAvailableHeight > 0 ? Math.min(820, Screen.desktopAvailableHeight - 40) : 820
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    color: Theme.background
    locale: Qt.locale("en_US")
    // Right to left when the language's catalogue says so (Persian); every
    // page, sheet and popup below inherits it.
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true
    font.family: Theme.sansFamily
    font.pixelSize: Theme.labelL

    // Keyboard shortcuts work from the first frame, also where no window
    // manager hands the new window the focus.
    Component.onCompleted: requestActivate()

    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background
    Material.foreground: Theme.primaryText

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: HomePage {
            controller: window.controller
            workbenchSheet: builderSheet
            onSettingsRequested: stack.push(window.settingsPage, {appearance: window.controller.appearance,
                                                                  language: window.controller.language,
                                                                  ports: window.controller.ports,
                                                                  tuning: window.controller.tuning,
                                                                  holdMs: window.controller.timings.stepperHoldMs,
                                                                  repeatMs: window.controller.timings.stepperRepeatMs})
            onHistoryRequested: stack.push(historyPage, {history: window.controller.runHistory, copy: window.controller.copy})
            onPhoneRequested: stack.push(phonePage, {phone: window.controller.phone})
            onCloseRequested: window.close()
        }
    }

    Component {
        id: appearancePage
        SettingsPage {
            onBackRequested: stack.pop()
        }
    }

    Component {
        id: historyPage
        HistoryPage {
            onBackRequested: stack.pop()
        }
    }

    Component {
        id: phonePage
        PhonePage {
            onBackRequested: stack.pop()
        }
    }

    Component {
        id: builderSheet
        WorkbenchSheet { }
    }
}
