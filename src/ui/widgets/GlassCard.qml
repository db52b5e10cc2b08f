import QtQuick
import Mosswick.Ui

// The translucent panel that holds every section: a diagonal glass gradient
// (no background blur), a thin edge, a top highlight and one drop shadow.
// Content is clipped at the card's outer edge, not at its inset, so a button's
// shadow or a badge's glow fades out inside the card instead of being cut.
Item {
    id: card

    default property alias content: inner.data
    property real inset: 16
    // Deep shadows, or light ones that are cheaper to draw.
    property bool richShadows: true

    implicitWidth: inner.childrenRect.width + 2 * (inset + 1)
    implicitHeight: inner.childrenRect.height + 2 * (inset + 1)

    BoxShadow {
        anchors.fill: parent
        radius: Theme.cardRadius
        color: Theme.alpha(Theme.shadow, card.richShadows ? 0.55 : 0.45)
        offsetY: card.richShadows ? 20 : 12
        blur: card.richShadows ? 44 : 20
    }

    GradientRect {
        anchors.fill: parent
        radius: Theme.cardRadius
        colors: [Theme.alpha(Theme.glassTint, Theme.alphaTint), Theme.alpha(Theme.glassTint, Theme.alphaGlint)]
        stops: [0, 1]
        begin: Qt.point(-0.94, -0.34)
        end: Qt.point(0.94, 0.34)
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.cardRadius
        color: "transparent"
        border.width: 1
        border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
    }

    Rectangle {
        x: Theme.cardRadius
        width: Math.max(0, card.width - 2 * Theme.cardRadius)
        height: 1
        color: Theme.alpha(Theme.highlight, Theme.alphaVeil)
    }

    Item {
        anchors.fill: parent
        clip: true
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: card.inset + 1
        }
    }
}
