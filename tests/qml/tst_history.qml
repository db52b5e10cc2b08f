import QtQuick
import QtTest
import Mosswick.Ui
import Mosswick.Testing

// The history page over a real controller and a history file of the test's
// own: the runs listed, one opened with its age, back with Escape, and the
// re-check with its progress, all from the keyboard too.
Item {
    id: root
    width: 460
    height: 820

    Component { id: harnessComponent; Harness { } }
    Component { id: pageComponent; HistoryPage { anchors.fill: parent } }

    TestCase {
        id: tc
        name: "HistoryPage"
        when: windowShown

        property var h
        property var c
        property var page

        function cleanup() {
            if (page)
                page.destroy();
            page = null;
            wait(0);
        }

        function init() {
            failOnWarning(/.*/);
            h = createTemporaryObject(harnessComponent, tc);
            c = h.controller;
            h.keepHistory();
        }

        function find(name) {
            const item = findChild(page, name);
            verify(item, "no item named " + name);
            return item;
        }

        function keepScreen(name) {
            if (h.artifactsDir.length > 0)
                grabImage(root.Window.contentItem).save(h.artifactsDir + "/" + name + ".png");
        }

        function scan(steps) {
            h.script("cdn.example", steps);
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Done, 5000);
        }

        function openPage() {
            page = pageComponent.createObject(root, {history: c.runHistory, copy: c.copy});
            verify(page);
            waitForRendering(page);
        }

        function test_noServerSaysWhatToDo() {
            openPage();
            verify(find("historyEmpty").visible);
            compare(find("historyEmpty").text, "Load a server to see its past scans");
            verify(!find("recheckButton").enabled);
        }

        function test_runsOpenAndRecheck() {
            h.loadServer("cdn.example");
            scan([{ip: "10.0.0.9", ok: false}]);
            scan([{ip: "10.0.0.2", delayMs: 40}, {ip: "10.0.0.1", delayMs: 18}]);
            openPage();
            const list = find("runList");
            tryCompare(list, "count", 2);
            waitForRendering(page);
            keepScreen("history_runs");
            const newest = list.itemAtIndex(0);
            verify(newest.Accessible.name.indexOf("2 clean") >= 0, newest.Accessible.name);
            verify(newest.Accessible.name.indexOf("best 18 ms") >= 0, newest.Accessible.name);
            verify(list.itemAtIndex(1).Accessible.name.indexOf("none clean") >= 0);

            // From the keyboard: Tab to the newest run, Enter opens it.
            let guard = 0;
            while (page.Window.activeFocusItem !== newest && guard++ < 10)
                keyClick(Qt.Key_Tab);
            compare(page.Window.activeFocusItem, newest);
            keyClick(Qt.Key_Return);
            tryVerify(() => find("openedRun").visible);
            compare(find("openedList").count, 2);
            compare(find("openedAge").text, "from just now");
            waitForRendering(page);
            keepScreen("history_opened");
            keyClick(Qt.Key_Escape);
            tryVerify(() => !find("openedRun").visible && find("runList").visible);

            h.answerRetest("10.0.0.1", true, 22);
            h.setRetestPause(200);
            const button = find("recheckButton");
            compare(button.Accessible.name, "Recheck known-good");
            mouseClick(button);
            tryVerify(() => find("recheckProgress").visible);
            compare(button.label, "Re-checking…");
            waitForRendering(page);
            keepScreen("history_rechecking");
            tryCompare(find("recheckStatus"), "text", "Re-check done · 1 of 2 still clean", 5000);
            verify(find("openedRun").visible);
            compare(find("openedList").count, 1);
            tryCompare(list, "count", 3);
            waitForRendering(page);
            keepScreen("history_rechecked");
        }
    }
}
