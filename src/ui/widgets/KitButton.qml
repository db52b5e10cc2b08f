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
    // A pointer that rests where the button appeared (a sheet opening under
    // it) is not pointing at it: the hint waits for the pointer to move. The
    // scene position counts, since the button slides under a resting pointer.
    readonly property bool hintShown: hint.length > 0 && ((pointer.hovered && pointerMoved) || visualFocus)
    property bool pointerMoved: false
    property point pointerEntry
    ToolTip.visible: hintShown
    ToolTip.text: hint
    ToolTip.delay: 400

    Keys.onReturnPressed: (event) => activate(event)
    Keys.onEnterPressed: (event) => activate(event)

    HoverHandler {
        id: pointer
        onHoveredChanged: {
            button.pointerMoved = false;
            button.pointerEntry = point.scenePosition;
        }
        onPointChanged: {
            if (hovered && (point.scenePosition.x !== button.pointerEntry.x
                            || point.scenePosition.y !== button.pointerEntry.y))
                button.pointerMoved = true;
        }
    }

    function activate(event) {
        event.accepted = true;
        if (enabled)
            clicked();
    }
}
