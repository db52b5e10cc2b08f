import QtQuick
import Mosswick.Ui

// A named vector icon (see VectorIcon for the names).
VectorIcon {
    id: icon

    property real size: 16

    width: size
    height: size
    // "Back" points the way the page came from: right in a mirrored layout.
    transform: Scale {
        origin.x: icon.size / 2
        xScale: icon.name === "back" && icon.LayoutMirroring.enabled ? -1 : 1
    }
}
