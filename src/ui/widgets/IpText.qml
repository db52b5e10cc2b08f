import QtQuick
import Mosswick.Ui

// A dotted address in the monospaced face with the dots dimmed.
Row {
    id: ipText

    required property string address
    property real pixelSize: Theme.labelL
    property color textColor: Theme.primaryText

    // Pieces and dots alternate: piece 0, dot, piece 1, dot, ...
    readonly property var segments: {
        const pieces = address.split(".");
        const out = [];
        for (let i = 0; i < pieces.length; ++i) {
            if (i > 0)
                out.push({ text: ".", dot: true });
            out.push({ text: pieces[i], dot: false });
        }
        return out;
    }

    Repeater {
        model: ipText.segments
        Text {
            required property var modelData
            objectName: modelData.dot ? "dot" : "piece"
            text: modelData.text
            color: modelData.dot ? Theme.alpha(Theme.mutedText, Theme.alphaDense) : ipText.textColor
            font.family: Theme.monoFamily
            font.pixelSize: ipText.pixelSize
            font.weight: Font.DemiBold
        }
    }
}
