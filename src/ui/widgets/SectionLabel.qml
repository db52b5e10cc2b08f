import QtQuick
import Mosswick.Ui

// Upper-case section heading.
Text {
    required property string label

    text: label.toUpperCase()
    color: Theme.mutedText
    font.family: Theme.sansFamily
    font.pixelSize: Theme.labelS
    font.weight: Font.ExtraBold
    font.letterSpacing: 1.4
}
