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
    // Spacing would pull Arabic-script letters apart, breaking their joins.
    font.letterSpacing: /[\u0600-\u06ff]/.test(label) ? 0 : 1.4
}
