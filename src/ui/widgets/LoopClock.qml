import QtQuick

// A repeating 0 -> 1 clock driven by a flag: it runs while `active`, stops
// where it is when the flag goes off, and resumes from that value.
NumberAnimation {
    id: clock

    property bool active: false

    from: 0
    to: 1
    loops: Animation.Infinite
    onActiveChanged: sync()
    Component.onCompleted: sync()

    function sync() {
        if (active) {
            if (paused)
                resume();
            else if (!running)
                start();
        } else if (running && !paused) {
            pause();
        }
    }
}
