import QtQuick
import QtQuick.Controls

// Base of the kit's buttons: a visible label that is also the accessible name,
// keyboard focus on Tab, and Enter/Return activating like Space does.
AbstractButton {
    id: button

    property string label: ""

    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (enabled) clicked()

    Keys.onReturnPressed: (event) => activate(event)
    Keys.onEnterPressed: (event) => activate(event)

    function activate(event) {
        event.accepted = true;
        if (enabled)
            clicked();
    }
}
