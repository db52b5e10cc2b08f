import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// The default text field: dense, dark fill, monospaced text, a faint edge that
// turns teal while focused, and a teal cursor.
TextField {
    id: field

    color: Theme.primaryText
    placeholderTextColor: Theme.mutedText
    selectionColor: Theme.alpha(Theme.accent, Theme.alphaMuted)
    selectedTextColor: Theme.primaryText
    font.family: Theme.monoFamily
    font.pixelSize: Theme.body
    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    implicitHeight: 40

    cursorDelegate: Rectangle {
        width: 2
        color: Theme.accent
        visible: field.cursorVisible
    }

    background: Rectangle {
        radius: Theme.controlRadius
        color: Theme.fieldFill
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.alpha(Theme.glassEdge, Theme.alphaSelected)
    }
}
