import QtQuick
import Mosswick.Ui

// A delay in milliseconds, coloured by its latency tier.
Pill {
    required property int delayMs

    text: qsTr("%1 ms").arg(delayMs)
    tint: Theme.latencyColor(delayMs)
    mono: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
