import QtQuick
import QtQuick.Controls

// Base of the kit's buttons: a visible label that is also the accessible name,
// keyboard focus on Tab, and Enter/Return activating like Space does.
AbstractButton {
    id: button

    property string label: ""
    // Shown on hover and keyboard focus, e.g. the keyboard shortcut that
    // does the same; screen readers read it as the description.
    property string hint: ""

    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: hint
    Accessible.onPressAction: if (enabled) clicked()
    ToolTip.visible: hint.length > 0 && (hovered || visualFocus)
    ToolTip.text: hint
    ToolTip.delay: 400

    Keys.onReturnPressed: (event) => activate(event)
    Keys.onEnterPressed: (event) => activate(event)

    function activate(event) {
        event.accepted = true;
        if (enabled)
            clicked();
    }
}
