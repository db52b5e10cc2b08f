import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    title: "Mosswick"
    width: 460
    height: 820
    visible: true
    color: "#06081a"
}
