import QtQuick
import QtTest
import Mosswick.Ui
import Mosswick.Testing

// The home page over a real controller with a scripted scan and a fake
// clipboard: states, toasts, the config card, groups and the results list.
Item {
    id: root
    width: 460
    height: 820

    Component { id: harnessComponent; Harness { } }
    Component { id: pageComponent; HomePage { anchors.fill: parent } }

    TestCase {
        id: tc
        name: "HomePage"
        when: windowShown

        property var h
        property var c
        property var page

        // The page goes before the harness that owns its controller.
        function cleanup() {
            page.destroy();
            page = null;
            wait(0); // runs the deferred deletion now, before the harness's
        }

        function init() {
            failOnWarning(/.*/);
            h = createTemporaryObject(harnessComponent, tc);
            c = h.controller;
            page = pageComponent.createObject(root, {controller: c});
            verify(page);
            if (c.intake.configOpen) // a first start opens the card; fold it so the panel shows
                c.intake.toggleConfigOpen();
            waitForRendering(page);
        }

        // Clicks an item after scrolling it clear of the dock, as a user would.
        function tap(item) {
            page.revealItem(item);
            waitForRendering(page);
            mouseClick(item);
        }

        function find(name) {
            const item = findChild(page, name);
            verify(item, "no item named " + name);
            return item;
        }

        // The whole window, kept for review.
        function keepScreen(name) {
            if (h.artifactsDir.length > 0)
                grabImage(root.Window.contentItem).save(h.artifactsDir + "/" + name + ".png");
        }

        function toastSpy() {
            return createTemporaryObject(spyComponent, tc, {target: find("toast"), signalName: "shownMessage"});
        }
        Component { id: spyComponent; SignalSpy { } }

        function scanTo(status) {
            c.session.toggleScan();
            tryCompare(c.session, "status", status, 5000);
        }

        function visibleRows() {
            const rows = find("rows");
            const out = [];
            for (let i = 0; i < rows.children.length; ++i) {
                const r = rows.children[i];
                if (r.visible && r.ip !== undefined)
                    out.push(r);
            }
            out.sort((a, b) => a.rank - b.rank);
            return out;
        }

        // The words of each state are the controller's (tested with it); the
        // page has to show the ones of the state it is in.
        function showsTheStatusWords() {
            compare(find("pillLabel").text, c.session.statusPillLabel);
            compare(find("description").text, c.session.scanDescription);
            compare(find("mainButton").label, c.session.mainButtonLabel);
            compare(find("mainButton").iconName, c.session.mainButtonIcon);
        }

        function test_firstStart() {
            showsTheStatusWords();
            compare(find("addressLine").text, "—");
            compare(find("count").text, "0");
            compare(find("countBadge").text, "0");
            verify(find("emptyCard").visible);
            verify(!find("bestCard").visible);
            verify(!find("copyTop5").enabled);
            verify(!find("groupChips").visible);
            compare(find("summary").text, c.intake.configSummary);
        }

        function test_refusedStartShowsTheMessage() {
            const idleDescription = find("description").text;
            const spy = toastSpy();
            tap(find("mainButton"));
            compare(c.session.status, ScanStatus.Idle);
            verify(c.session.scanDescription !== idleDescription, "the refusal replaces the hint");
            showsTheStatusWords();
            compare(spy.count, 1);
            verify(spy.signalArguments[0][0].length > 0);
        }

        function test_toastShowsThenHides() {
            const toast = find("toast");
            toast.duration = 300;
            verify(!toast.shown);
            compare(toast.Accessible.ignored, true);
            page.showToast("first");
            verify(toast.shown);
            compare(toast.text, "first");
            compare(toast.Accessible.role, Accessible.AlertMessage);
            compare(toast.Accessible.name, "first");
            page.showToast("second"); // replaces the text at once
            compare(toast.text, "second");
            tryCompare(toast, "shown", false);
            compare(toast.text, "second"); // kept while fading out
            tryCompare(toast, "opacity", 0);
        }

        function test_newMessageRestartsTheWait() {
            const toast = find("toast");
            toast.duration = 400;
            page.showToast("first");
            // References on the toast's own clock: the second message 250 ms
            // into the first one's time, then a look halfway through the
            // second's, past where the first would end. Each is started before
            // what it is measured against, so it fires first should both fall
            // due in one late tick.
            const second = createTemporaryObject(timerComponent, tc, {interval: 250});
            const half = createTemporaryObject(timerComponent, tc, {interval: toast.duration / 2});
            let shownAtHalf = null;
            half.triggered.connect(() => { shownAtHalf = toast.shown; });
            second.triggered.connect(() => {
                half.start();
                page.showToast("second");
            });
            second.start();
            tryVerify(() => shownAtHalf !== null);
            verify(shownAtHalf, "hidden on the first message's time");
            tryCompare(toast, "shown", false);
        }
        Component { id: timerComponent; Timer { } }

        function test_parseHintToasts() {
            const spy = toastSpy();
            c.intake.parseLink("not a link");
            c.intake.parseLink("not a link");
            compare(spy.count, 1);
            h.setClipboard("");
            c.intake.pasteFromClipboard();
            tryCompare(spy, "count", 2);
            compare(spy.signalArguments[1][0], c.intake.parseHint);
            c.intake.parseLink("vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@cdn.example:443?path=/ws&security=tls&type=ws#One");
            compare(spy.count, 3);
            compare(spy.signalArguments[2][0], "Config parsed");
        }

        function test_typingUpdatesTheSummary() {
            if (!c.intake.configOpen)
                c.intake.toggleConfigOpen();
            const domain = find("domainField");
            tryCompare(find("configBody").parent, "height", find("configBody").implicitHeight + 18);
            tap(domain);
            keyClick(Qt.Key_A);
            keyClick(Qt.Key_B);
            compare(c.intake.domainField.text, "ab");
            verify(c.intake.configSummary.startsWith("ab"));
            compare(find("summary").text, c.intake.configSummary);
        }

        // While a pasted link is loaded its UUID and path are scanned, whatever
        // the fields say; an edit that differs says so under the field.
        function test_editUnderALoadedLinkSaysItIsNotScanned_data() {
            return [{tag: "uuid", field: "uuidField", value: "8f3c2a1e-5b7d-4e9f-a2c4-000000000001"},
                    {tag: "path", field: "pathField", value: "/ws"}];
        }
        function test_editUnderALoadedLinkSaysItIsNotScanned(data) {
            if (!c.intake.configOpen)
                c.intake.toggleConfigOpen();
            const note = find(data.field + "LinkNote");
            verify(!note.visible);
            c.intake.parseLink("vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@cdn.example:443?path=/ws&security=tls&type=ws#One");
            verify(!note.visible, "the fields hold the link's values");
            const field = find(data.field);
            field.forceActiveFocus();
            keyClick(Qt.Key_End);
            keyClick(Qt.Key_X);
            verify(note.visible);
            verify(note.text.indexOf(data.value) >= 0, note.text);
            compare(field.Accessible.description, note.text);
            waitForRendering(page);
            keepScreen("link_note_" + data.tag);
            keyClick(Qt.Key_Backspace);
            verify(!note.visible);
        }

        function test_linkFieldDropsLineBreaks() {
            if (!c.intake.configOpen)
                c.intake.toggleConfigOpen();
            const field = find("linkField");
            field.forceActiveFocus();
            field.insert(0, "vless://a@b:443#One\nvless://c@d:443#Two");
            field.textEdited();
            compare(c.intake.linkField.text, "vless://a@b:443#Onevless://c@d:443#Two");
            compare(field.text, c.intake.linkField.text);
        }

        function test_scanStatesAndLocking() {
            h.loadServer("cdn.example");
            // The second result takes long, so the first address stays on
            // show while the test looks.
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 90, afterMs: 100},
                                     {ip: "10.0.0.2", delayMs: 40, afterMs: 2000},
                                     {ip: "10.0.0.3", ok: false, afterMs: 100}]);
            if (!c.intake.configOpen)
                c.intake.toggleConfigOpen();
            const body = find("configBody");
            const idleLabel = find("mainButton").label;
            c.session.toggleScan();
            compare(c.session.status, ScanStatus.Scanning);
            verify(c.session.mainButtonLabel !== idleLabel);
            showsTheStatusWords();
            verify(find("mainButton").flowing);
            verify(!body.enabled);
            compare(body.opacity, 0.6);
            tryCompare(find("addressLine"), "text", "10.0.0.1");
            // The head still folds the card during a scan.
            tap(find("configHead"));
            verify(!c.intake.configOpen);
            tap(find("configHead"));
            verify(c.intake.configOpen);

            tryCompare(c.session, "status", ScanStatus.Done, 10000);
            verify(body.enabled);
            showsTheStatusWords();
            compare(find("addressLine").text, "");
            verify(!find("mainButton").flowing);
            compare(find("count").text, "3");
            verify(find("copyTop5").enabled);
        }

        function test_stopAndResume() {
            h.loadServer("cdn.example");
            // Long enough that it cannot end by itself before the stop, however busy the machine.
            h.scriptRange("cdn.example", "10.0.0.", 254, 50, 1, 40);
            c.session.toggleScan();
            tryVerify(() => c.session.scanned >= 2, 5000);
            keyClick(Qt.Key_Return, Qt.ControlModifier); // the shortcut stops like the button
            tryCompare(c.session, "status", ScanStatus.Stopped, 5000);
            showsTheStatusWords();
            verify(find("addressLine").text.startsWith("10.0.0."));
            // The resumed scan's first address takes long, so nothing has finished yet below.
            h.scriptRange("cdn.example", "10.0.0.", 40, 50, 1, 3000);
            keyClick(Qt.Key_Enter, Qt.ControlModifier | Qt.KeypadModifier);
            compare(c.session.status, ScanStatus.Scanning);
            compare(c.session.scanned, 0); // starts over
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Stopped, 5000);
        }

        function test_resultsList_data() {
            return [
                {tag: "one", count: 1, rows: 0},
                {tag: "full subnet", count: 254, rows: 253},
            ];
        }
        function test_resultsList(data) {
            h.loadServer("cdn.example");
            h.scriptRange("cdn.example", "10.0.0.", data.count, 20, 3, 0);
            scanTo(ScanStatus.Done);
            compare(find("countBadge").text, String(data.count));
            verify(find("bestCard").visible);
            verify(!find("emptyCard").visible);
            compare(find("bestIp").text, "10.0.0.1");
            compare(find("bestDelay").text, "20");
            const rows = visibleRows();
            compare(rows.length, data.rows);
            if (data.rows > 0) {
                compare(find("rows").children.length - 1, data.count); // one delegate per address
                compare(rows[0].rank, 2);
                compare(findChild(rows[0], "rank").text, "02");
                compare(findChild(rows[rows.length - 1], "rank").text, "254");
                compare(rows[0].Accessible.name, "02, 10.0.0.2, 23 ms");
            }
        }

        // The tier colours and the bar's length are tested with Theme; here:
        // a row shows its own delay's, not the best one's.
        function test_rowShowsItsOwnTierAndBar_data() {
            return [{tag: "mid", ms: 120}, {tag: "poor", ms: 601}];
        }
        function test_rowShowsItsOwnTierAndBar(data) {
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: data.ms}]);
            scanTo(ScanStatus.Done);
            const row = visibleRows()[0];
            verify(!Qt.colorEqual(Theme.latencyColor(data.ms), Theme.latencyColor(10)));
            verify(Qt.colorEqual(findChild(row, "delay").color, Theme.latencyColor(data.ms)));
            verify(Qt.colorEqual(find("bestDelay").color, Theme.latencyColor(10)));
            const fill = findChild(row, "barFill");
            fuzzyCompare(fill.width / fill.parent.width, Theme.latencyBarFraction(data.ms), 0.001);
        }

        function test_entranceOnlyOncePerAddress() {
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: 20},
                                     {ip: "10.0.0.3", delayMs: 30}]);
            scanTo(ScanStatus.Done);
            let rows = visibleRows();
            compare(rows.length, 2);
            verify(rows[0].entrance && rows[1].entrance);
            scanTo(ScanStatus.Done); // the same addresses again: no entrance
            rows = visibleRows();
            compare(rows.length, 2);
            verify(!rows[0].entrance && !rows[1].entrance);
        }

        function test_rowAnimationsOff() {
            c.appearance.rowAnimations = false;
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: 20}]);
            scanTo(ScanStatus.Done);
            verify(!visibleRows()[0].entrance);
            compare(visibleRows()[0].opacity, 1);
        }

        function test_copyBestAndRow() {
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: 20}]);
            scanTo(ScanStatus.Done);
            const spy = toastSpy();
            tap(find("bestCopy"));
            compare(spy.signalArguments[0][0], "Best IP copied");
            tryVerify(() => findChild(page, "checkIcon") !== null);
            tryVerify(() => findChild(page, "copyIcon") !== null, 10000); // back after 1.2 s
            tap(visibleRows()[0]);
            compare(spy.signalArguments[1][0], "Copied 10.0.0.2");
            tryCompare(h, "clipboardWrites", ["10.0.0.1", "10.0.0.2"]);
        }

        function test_copyTop5AndShortcut() {
            h.loadServer("cdn.example");
            h.scriptRange("cdn.example", "10.0.0.", 7, 10, 5, 0);
            scanTo(ScanStatus.Done);
            mouseClick(find("copyTop5"));
            tryVerify(() => h.clipboardWrites.length === 1);
            compare(h.clipboardWrites[0], "10.0.0.1\n10.0.0.2\n10.0.0.3\n10.0.0.4\n10.0.0.5");
            keyClick(Qt.Key_C, Qt.ControlModifier | Qt.ShiftModifier);
            tryVerify(() => h.clipboardWrites.length === 2);
            verify(h.clipboardWrites[1].startsWith("vless://"));
            compare(h.clipboardWrites[1].split("\n").length, 5);
        }

        function test_severalGroups() {
            c.intake.parseLink("vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@a.example:443?path=/ws#Alpha\n"
                        + "vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@b.example:443?path=/ws#Beta");
            h.script("a.example", [{ip: "10.0.0.1", delayMs: 10}]);
            h.script("b.example", []);
            const chips = find("groupChips");
            compare(c.intake.groupLeaders.count, 2);
            verify(chips.visible);
            tryCompare(chips, "count", 2);
            scanTo(ScanStatus.Done);
            compare(find("countBadge").text, "1");
            compare(chips.itemAtIndex(0).selected, true);
            tap(chips.itemAtIndex(1));
            compare(c.session.selectedGroup, 1);
            compare(chips.itemAtIndex(1).selected, true);
            compare(find("countBadge").text, "0");
            verify(find("emptyCard").visible);
            verify(!find("copyTop5").enabled);
            // Any group with results lets the workbench open (here: explains itself).
            verify(c.session.hasAnyResults);
        }

        // "Save results…" offers the file dialog, and the file it picks gets
        // the list on show in the command line's columns; a failure says why.
        function test_saveResults() {
            const save = find("saveResults");
            verify(!save.visible);
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.2", delayMs: 20}, {ip: "10.0.0.1", delayMs: 10}]);
            scanTo(ScanStatus.Done);
            verify(save.visible && save.enabled);
            compare(save.Accessible.role, Accessible.Button);
            compare(save.Accessible.name, "Save results…");
            save.forceActiveFocus(); // the keyboard's way in: Tab reaches it, Enter presses it
            keyClick(Qt.Key_Return);
            const dialog = findChild(save, "saveDialog");
            verify(dialog, "no file dialog");
            dialog.reject();
            tryVerify(() => findChild(save, "saveDialog") === null);

            const spy = toastSpy();
            save.fileChosen("file://" + h.tempDir + "/clean.csv");
            compare(h.readFile(h.tempDir + "/clean.csv"),
                    "ip,delay_ms,tests,passed,loss,jitter_ms\n10.0.0.1,10,1,1,0,0\n10.0.0.2,20,1,1,0,0\n");
            compare(spy.signalArguments[0][0], "Saved 2 result(s) to clean.csv");
            page.revealItem(save);
            waitForRendering(page);
            keepScreen("save_results_done");
            save.fileChosen("file://" + h.tempDir + "/no-such-folder/clean.csv");
            verify(spy.signalArguments[1][0].startsWith("Could not save clean.csv: "), spy.signalArguments[1][0]);
            compare(c.session.results.count, 2);
        }

        function test_buildConfigsFirstNeedsAScan() {
            const spy = toastSpy();
            mouseClick(find("buildConfigs"));
            compare(spy.signalArguments[0][0], "Scan first to build configs");
        }

        function test_keyboardReach() {
            // Tab from the page reaches the header's buttons and the main button.
            const names = [];
            for (let i = 0; i < 30; ++i) {
                keyClick(Qt.Key_Tab);
                const item = page.Window.activeFocusItem;
                if (item && item.Accessible.name)
                    names.push(item.Accessible.name);
            }
            for (const wanted of ["Appearance settings", "Close app", "Config: No config loaded, folded", "Start scan", "Build configs"])
                verify(names.indexOf(wanted) >= 0, wanted + " not reached: " + names.join(" | "));
            // Enter activates the focused button.
            while (page.Window.activeFocusItem.Accessible.name !== "Start scan")
                keyClick(Qt.Key_Tab);
            const spy = toastSpy();
            keyClick(Qt.Key_Return);
            compare(spy.count, 1); // no server: the refusal toast
        }

        function test_effectsChangeLive() {
            const dock = find("dock");
            const backdrop = find("backdrop");
            verify(backdrop.animated);
            c.appearance.applyPreset(Preset.Performance);
            verify(!c.appearance.dockBlur);
            verify(!backdrop.animated || !c.appearance.anim);
            compare(backdrop.blobs, c.appearance.blobs);
            c.appearance.applyPreset(Preset.Original);
            verify(backdrop.animated);
            verify(c.appearance.dockBlur);
        }
    }
}
