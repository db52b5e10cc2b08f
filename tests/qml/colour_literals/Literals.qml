import QtQuick
import Mosswick.Ui

// Four colour literals the check must find, beside the forms it must accept.
Item {
    Rectangle { color: "#ff34e3b0"; border.color: "#abc" }
    Rectangle { color: "white" }
    Rectangle { color: Qt.rgba(0.2, 0.9, 0.7, 1) }
    Rectangle { color: "transparent"; border.color: Theme.alpha(Theme.accent, 0.5) }
    Text { text: "Config #3" }
}
