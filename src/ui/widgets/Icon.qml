import QtQuick
import Mosswick.Ui

// A named vector icon (see VectorIcon for the names).
VectorIcon {
    property real size: 16

    width: size
    height: size
}
