import QtQuick
import QtTest
import Mosswick.Ui
import Mosswick.Testing

// The builder sheet and the IP picker over a real controller with a scripted
// scan, a scripted re-test engine and a fake clipboard.
Item {
    id: root
    width: 460
    height: 820

    Component { id: harnessComponent; Harness { } }
    Component { id: sheetComponent; WorkbenchSheet { } }
    Component {
        id: pageComponent
        HomePage { anchors.fill: parent; workbenchSheet: sheetComponent }
    }
    Component { id: spyComponent; SignalSpy { } }

    readonly property string uuid: "8f3c2a1e-5b7d-4e9f-a2c4-000000000001"

    TestCase {
        id: tc
        name: "Workbench"
        when: windowShown

        property var h
        property var c
        property var page

        function cleanup() {
            const sheet = openSheet(false);
            if (sheet)
                sheet.close();
            tryVerify(() => findSheet() === null, 10000);
            page.destroy();
            page = null;
            wait(0); // runs the deferred deletion now, before the harness's
        }

        function init() {
            failOnWarning(/.*/);
            h = createTemporaryObject(harnessComponent, tc);
            c = h.controller;
            page = pageComponent.createObject(root, {controller: c});
            if (c.intake.configOpen)
                c.intake.toggleConfigOpen();
            waitForRendering(page);
        }

        // The whole window, popups included, kept for review.
        function keepScreen(name) {
            if (h.artifactsDir.length > 0)
                grabImage(root.Window.contentItem).save(h.artifactsDir + "/" + name + ".png");
        }

        function findSheet() {
            return page.activeSheet;
        }

        function openSheet(fromDock) {
            if (fromDock === false)
                return findSheet();
            mouseClick(findChild(page, "buildConfigs"));
            tryVerify(() => findSheet() !== null && findSheet().opened, 10000);
            const sheet = findSheet();
            waitForRendering(sheet.contentItem);
            return sheet;
        }

        function inSheet(name) {
            const item = findChild(findSheet().contentItem, name);
            verify(item, "no item named " + name);
            return item;
        }

        function rowItems() {
            const rows = [];
            const repeater = inSheet("previewRows");
            for (let i = 0; i < repeater.count; ++i)
                rows.push(repeater.itemAt(i));
            return rows;
        }

        function rowText(row, name) {
            const item = findChild(row, name);
            return item && item.visible ? item.text : null;
        }

        function scanOne(results) {
            h.loadServer("cdn.example");
            h.script("cdn.example", results);
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Done, 5000);
        }

        function link(uuid, host, name) {
            return "vless://" + uuid + "@" + host + ":443?path=/ws&security=tls&type=ws#" + name;
        }

        function test_buildConfigsNeedsResults() {
            const spy = createTemporaryObject(spyComponent, tc, {target: findChild(page, "toast"), signalName: "shownMessage"});
            mouseClick(findChild(page, "buildConfigs"));
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], "Scan first to build configs");
            verify(findSheet() === null);
        }

        function test_topModeAlternatesAndWarns() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}, {ip: "10.0.0.2", delayMs: 60}]);
            c.builder.setCount(5);
            const sheet = openSheet();
            verify(findChild(page, "backdrop").animated === false, "the backdrop pauses under the sheet");
            compare(inSheet("modeDescription").text, "Each config gets the next-best IP.");
            compare(inSheet("countValue").text, "5");
            const ips = rowItems().map(r => rowText(r, "rowAddress"));
            compare(ips, ["10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.2", "10.0.0.1"]);
            verify(c.builder.shortageNotice.length > 0, "2 addresses for 5 configs");
            compare(inSheet("shortageNotice").text, c.builder.shortageNotice);
            const modes = inSheet("modeSelector");
            mouseClick(modes, modes.width / 2, modes.height / 2); // "Best for all"
            compare(c.builder.mode, BuildMode.Best);
            compare(inSheet("shortageNotice").text, "");
            compare(inSheet("modeDescription").text, "Every config uses the fastest IP.");
            compare(rowItems().map(r => rowText(r, "rowAddress")), ["10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.1"]);
            verify(!findChild(rowItems()[0], "pickField").visible);
        }

        function test_escapeClosesWithoutAClick() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}]);
            const sheet = openSheet();
            keyClick(Qt.Key_Escape);
            tryVerify(() => !sheet.visible, 10000);
            tryVerify(() => findChild(page, "backdrop").animated, 10000);
        }

        function test_stepperStopsAtOne() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}]);
            c.builder.setCount(2);
            openSheet();
            const down = inSheet("countDown");
            mouseClick(down);
            compare(c.builder.genCount, 1);
            verify(!down.enabled);
            compare(down.opacity, 0.35);
            mouseClick(down); // dimmed: nothing
            compare(c.builder.genCount, 1);
        }

        // Runs `check` on the window's timer clock `ms` from now and waits for
        // it. Started after the key's own ticker, it fires after any tick due
        // before it, however late the clock runs.
        function afterKeyTicks(ms, check) {
            let ran = false;
            const reference = createTemporaryObject(referenceTimer, tc, {interval: ms});
            reference.triggered.connect(() => { check(); ran = true; });
            reference.start();
            tryVerify(() => ran, 10000);
        }
        Component { id: referenceTimer; Timer { } }

        // Timed by the keys' own delays, shortened or stretched so that what
        // is asserted never hangs on how fast the machine is.
        function test_stepperHold() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}]);
            c.builder.setCount(1);
            const sheet = openSheet();
            const up = inSheet("countUp");

            up.holdDelay = 600000; // no repeat during this press
            mousePress(up);
            compare(c.builder.genCount, 2, "a press steps at once");
            mouseRelease(up);
            compare(c.builder.genCount, 2, "and only once");

            up.holdDelay = 50;
            up.repeatInterval = 100;
            const height = sheet.height;
            mousePress(up);
            tryVerify(() => c.builder.genCount >= 5, 5000, "a hold keeps stepping");
            compare(sheet.height, height, "the sheet keeps its height under a held key");
            mouseRelease(up);
            const afterRelease = c.builder.genCount;
            verify(afterRelease < 20);
            let countLater = -1;
            afterKeyTicks(3 * up.repeatInterval, () => { countLater = c.builder.genCount; });
            compare(countLater, afterRelease, "the repeat stops on release");
            tryVerify(() => sheet.height > height, 5000, "and the sheet catches up");

            up.repeatInterval = 10;
            mousePress(up);
            tryCompare(c.builder, "genCount", 20);
            verify(!up.enabled);
            afterKeyTicks(5 * up.repeatInterval, () => {}); // the held key keeps asking
            mouseRelease(up);
            compare(c.builder.genCount, 20, "the count stops at 20");
        }

        function test_customPickThroughTheDialog() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}, {ip: "10.0.0.2", delayMs: 60}, {ip: "10.0.0.3", delayMs: 80}]);
            c.builder.setCount(2);
            c.builder.setMode(BuildMode.Custom);
            openSheet();
            const field = findChild(rowItems()[1], "pickField");
            verify(field.visible);
            mouseClick(field);
            let dialog = null;
            tryVerify(() => { dialog = findPicker(); return dialog !== null && dialog.opened; }, 10000);
            const marks = [];
            const list = findChild(dialog.contentItem, "choices");
            compare(list.count, 3);
            for (let i = 0; i < list.count; ++i)
                marks.push(findChild(list.itemAtIndex(i), "currentMark").visible);
            compare(marks, [false, true, false]);
            keepScreen("workbench_picker");
            mouseClick(list.itemAtIndex(2));
            tryVerify(() => !dialog.visible, 10000);
            compare(c.builder.rows.ipAt(1), "10.0.0.3");
            verify(findChild(rowItems()[1], "overrideDot").visible);
            verify(!findChild(rowItems()[0], "overrideDot").visible);
        }

        function findPicker() {
            return findSheet() ? findSheet().picker : null;
        }

        function openPicker(row) {
            findSheet().openPicker(row);
            tryVerify(() => findPicker() !== null && findPicker().opened, 10000);
            return findPicker();
        }

        // Which typed addresses are taken, and the words of a refusal, are
        // the controller's (tested with it); here: what the dialog does with each.
        function test_typedPick_data() {
            return [
                {tag: "taken", typed: "  10.0.0.2 ", taken: true, picked: "10.0.0.2"},
                {tag: "refused", typed: "10.0.0.9", taken: false, picked: "10.0.0.1"}
            ];
        }
        function test_typedPick(data) {
            scanOne([{ip: "10.0.0.1", delayMs: 40}, {ip: "10.0.0.2", delayMs: 60}]);
            c.builder.setCount(1);
            c.builder.setMode(BuildMode.Custom);
            openSheet();
            const dialog = openPicker(0);
            const field = findChild(dialog.contentItem, "typedIp");
            tryVerify(() => field.activeFocus, 10000);
            field.text = data.typed;
            keyClick(Qt.Key_Return);
            if (data.taken) {
                tryVerify(() => !dialog.visible, 10000);
            } else {
                const error = findChild(dialog.contentItem, "pickError");
                verify(error.visible);
                const message = error.text;
                verify(message.length > 0);
                field.text = field.text + "x"; // typing alone keeps the message
                compare(error.text, message);
                dialog.close();
                tryVerify(() => !dialog.visible, 10000);
            }
            compare(c.builder.rows.ipAt(0), data.picked);
        }

        function test_severalLinksNamesAndStale() {
            c.intake.parseLink(link(root.uuid, "a.example", "Alpha") + "\n" + link(root.uuid, "a.example", "Beta") + "\n"
                        + link(root.uuid, "b.example", "Gamma"));
            h.script("a.example", [{ip: "10.0.0.1", delayMs: 40}]);
            h.script("b.example", [{ip: "10.0.1.1", delayMs: 70, ok: false}]);
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Done, 5000);
            openSheet();
            verify(!inSheet("countUp").visible);
            compare(inSheet("pastedCount").text, "3 pasted");
            verify(c.builder.shortageNotice.length > 0, "1 address for 3 configs");
            compare(inSheet("shortageNotice").text, c.builder.shortageNotice);
            const rows = rowItems();
            compare(rows.length, 3);
            compare(rows.map(r => r.name), ["Alpha", "Beta", "Gamma"]);
            keepScreen("workbench_several_links");
            compare(rowText(rows[2], "rowAddress"), "—");
            compare(findChild(rows[2], "chip").kind, ChipKind.Stale);
            compare(findChild(rows[0], "chip").kind, ChipKind.Latency);
        }

        function test_retestShowsMeasuringThenDeltas() {
            scanOne([{ip: "10.0.0.1", delayMs: 80}, {ip: "10.0.0.2", delayMs: 90}]);
            c.builder.setCount(2);
            h.answerRetest("10.0.0.1", true, 60);
            h.answerRetest("10.0.0.2", false, 0);
            h.answerSpeed("10.0.0.1", 12.5);
            h.setRetestPause(300);
            openSheet();
            const button = inSheet("testThese");
            compare(button.label, "Test these");
            mouseClick(button);
            compare(button.label, "Testing…");
            verify(!button.enabled);
            compare(findChild(rowItems()[0], "chip").kind, ChipKind.Measuring);
            tryCompare(button, "label", "Test these", 10000);
            const first = rowItems()[0];
            compare(findChild(first, "chip").kind, ChipKind.Latency);
            compare(rowText(first, "deltaLabel"), c.builder.deltaLabel(20));
            // Named like the speed chip beside it, the arrow said in words.
            const delayChip = findChild(first, "delayChip");
            compare(delayChip.Accessible.role, Accessible.StaticText);
            compare(delayChip.Accessible.name, "60 ms, 20 ms faster than before");
            compare(findChild(first, "speedChip").Accessible.name, "12.5 MB/s");
            compare(rowText(first, "speedChip"), "12.5 MB/s"); // beside the delay
            keepScreen("builder_speed");
            compare(findChild(rowItems()[1], "chip").kind, ChipKind.Dead);
            verify(!findChild(rowItems()[1], "speedChip").visible); // a dead address carries nothing
            tryVerify(() => rowText(rowItems()[0], "deltaLabel") === null, 10000);
        }

        function test_copyRowShowsCheckAndToast() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}, {ip: "10.0.0.2", delayMs: 60}, {ip: "10.0.0.3", delayMs: 80}]);
            c.builder.setCount(3);
            openSheet();
            const spy = createTemporaryObject(spyComponent, tc, {target: findChild(page, "toast"), signalName: "shownMessage"});
            const copy = findChild(rowItems()[2], "rowCopy");
            compare(copy.label, "Copy config #3");
            mouseClick(copy);
            tryCompare(spy, "count", 1);
            compare(copy.iconName, "check");
            // The toast keeps its place over the dock, drawn above the sheet
            // (not moved to the top of the window, over the mode selector).
            const toast = findChild(page, "toast");
            verify(findSheet().y < page.height - 112 - toast.height, "the sheet reaches above the toast's place");
            tryCompare(toast, "y", page.height - 112 - toast.height, 2000);
            verify(toast.z > findSheet().z);
            keepScreen("workbench_toast_over_sheet");
            verify(h.clipboardWrites[h.clipboardWrites.length - 1].indexOf("@10.0.0.3:") > 0);
            tryCompare(copy, "iconName", "copy", 10000);
        }

        function test_generateShowsTheBoxAndKeepsIt() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}, {ip: "10.0.0.2", delayMs: 60}]);
            c.builder.setCount(2);
            let sheet = openSheet();
            verify(!inSheet("generatedBox").visible);
            mouseClick(inSheet("generateAndCopy"));
            tryVerify(() => inSheet("generatedBox").visible, 10000);
            const lines = inSheet("generatedText").text.split("\n");
            compare(lines.length, 2);
            verify(lines[0].startsWith("vless://") && lines[0].indexOf("@10.0.0.1:") > 0);
            sheet.close();
            tryVerify(() => findSheet() === null, 10000);
            openSheet();
            verify(inSheet("generatedBox").visible);
        }

        function test_sheetHeightFollowsContentUpToTheCap() {
            scanOne([{ip: "10.0.0.1", delayMs: 40}]);
            c.builder.setCount(1);
            const sheet = openSheet();
            verify(sheet.height < sheet.maxHeight);
            c.builder.setCount(20);
            tryVerify(() => Math.abs(sheet.height - sheet.maxHeight) < 1, 5000);
        }
    }
}
