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
            wait(0);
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

        function toastSpy() {
            return createTemporaryObject(spyComponent, tc, {target: find("toast"), signalName: "shownMessage"});
        }
        Component { id: spyComponent; SignalSpy { } }

        function scanTo(status) {
            c.session.toggleScan();
            tryCompare(c.session, "statusName", status, 5000);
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

        function test_firstStart() {
            compare(find("pillLabel").text, "Ready");
            compare(find("addressLine").text, "—");
            compare(find("description").text, "Paste a config, then start the scan");
            compare(find("mainButton").label, "Start scan");
            compare(find("count").text, "0");
            compare(find("countBadge").text, "0");
            verify(find("emptyCard").visible);
            verify(!find("bestCard").visible);
            verify(!find("copyTop5").enabled);
            verify(!find("groupChips").visible);
            compare(find("summary").text, "No config loaded");
        }

        function test_refusedStartShowsTheMessage() {
            const spy = toastSpy();
            tap(find("mainButton"));
            compare(c.session.statusName, "idle");
            compare(find("description").text, "Please paste a VLESS config above to load your server.");
            compare(find("pillLabel").text, "Ready");
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], "Paste a VLESS config first to load your server");
        }

        function test_toastTimings() {
            const toast = find("toast");
            page.showToast("first");
            verify(toast.shown);
            wait(1000);
            page.showToast("second");
            compare(toast.text, "second");
            wait(1300); // 2300 ms after the first: still shown for the second
            verify(toast.shown);
            tryCompare(toast, "shown", false, 1000);
            compare(toast.text, "second"); // kept while fading out
            compare(toast.Accessible.role, Accessible.AlertMessage);
        }

        function test_parseHintToasts() {
            const spy = toastSpy();
            c.intake.parseLink("not a link");
            c.intake.parseLink("not a link");
            compare(spy.count, 1);
            h.setClipboard("");
            c.intake.pasteFromClipboard();
            tryCompare(spy, "count", 2);
            compare(spy.signalArguments[1][0], "Clipboard is empty or unreadable — paste the link in the field below.");
            c.intake.parseLink("vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@cdn.example:443?path=/ws&security=tls&type=ws#One");
            compare(spy.count, 3);
            compare(spy.signalArguments[2][0], "Config parsed");
        }

        function test_summary_data() {
            return [
                {tag: "no domain", domain: "", subnet: "10.1.2.", expected: "No config loaded"},
                {tag: "subnet cleared", domain: "cdn.example", subnet: "", expected: "cdn.example"},
                {tag: "default subnet", domain: "cdn.example", subnet: "69.46.46.", expected: "cdn.example  ·  69.46.46.x"},
                {tag: "no final dot", domain: "cdn.example", subnet: "10.1.2", expected: "cdn.example  ·  10.1.2x"},
            ];
        }
        function test_summary(data) {
            c.intake.domainField.text = data.domain;
            c.intake.subnetField.text = data.subnet;
            compare(find("summary").text, data.expected);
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
            compare(find("summary").text, "ab  ·  69.46.46.x");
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
            // A long pause after the first address, so it shows however slow the machine.
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 90, afterMs: 150},
                                     {ip: "10.0.0.2", delayMs: 40, afterMs: 2000},
                                     {ip: "10.0.0.3", ok: false, afterMs: 150}]);
            if (!c.intake.configOpen)
                c.intake.toggleConfigOpen();
            const body = find("configBody");
            c.session.toggleScan();
            compare(c.session.statusName, "scanning");
            compare(find("pillLabel").text, "Scanning");
            compare(find("mainButton").label, "Stop");
            compare(find("mainButton").iconName, "stop");
            verify(find("mainButton").flowing);
            compare(find("description").text, "Testing each IP through a real tunnel…");
            verify(!body.enabled);
            compare(body.opacity, 0.6);
            // The head still folds the card during a scan.
            tap(find("configHead"));
            verify(!c.intake.configOpen);
            tap(find("configHead"));
            verify(c.intake.configOpen);
            tryCompare(find("addressLine"), "text", "10.0.0.1");

            tryCompare(c.session, "statusName", "done", 5000);
            verify(body.enabled);
            compare(find("pillLabel").text, "Done · 2 clean");
            compare(find("addressLine").text, "");
            compare(find("description").text, "Tap any IP to copy it");
            compare(find("mainButton").label, "Scan again");
            verify(!find("mainButton").flowing);
            compare(find("count").text, "3");
            verify(find("copyTop5").enabled);
        }

        function test_stopAndResume() {
            h.loadServer("cdn.example");
            h.scriptRange("cdn.example", "10.0.0.", 40, 50, 1, 40);
            c.session.toggleScan();
            tryVerify(() => c.session.scanned >= 2, 3000);
            keyClick(Qt.Key_Return, Qt.ControlModifier); // the shortcut stops like the button
            tryCompare(c.session, "statusName", "stopped", 3000);
            compare(find("pillLabel").text, "Paused");
            compare(find("description").text, "Stopped — tap resume to continue");
            compare(find("mainButton").label, "Resume scan");
            verify(find("addressLine").text.startsWith("10.0.0."));
            // The resumed scan's first address takes long, so nothing has finished yet below.
            h.scriptRange("cdn.example", "10.0.0.", 40, 50, 1, 3000);
            keyClick(Qt.Key_Enter, Qt.ControlModifier | Qt.KeypadModifier);
            compare(c.session.statusName, "scanning");
            compare(c.session.scanned, 0); // starts over
            c.session.toggleScan();
            tryCompare(c.session, "statusName", "stopped", 3000);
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
            scanTo("done");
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

        function test_tiersAndBars_data() {
            return [
                {tag: "119", ms: 119, colour: "#34e3b0"},
                {tag: "120", ms: 120, colour: "#7dd3fc"},
                {tag: "600", ms: 600, colour: "#f5c26b"},
                {tag: "601", ms: 601, colour: "#f2778c"},
            ];
        }
        function test_tiersAndBars(data) {
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: data.ms}]);
            scanTo("done");
            const row = visibleRows()[0];
            verify(Qt.colorEqual(findChild(row, "delay").color, data.colour));
            const fill = findChild(row, "barFill");
            fuzzyCompare(fill.width / fill.parent.width, Theme.latencyBarFraction(data.ms), 0.001);
        }

        function test_entranceOnlyOncePerAddress() {
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: 20},
                                     {ip: "10.0.0.3", delayMs: 30}]);
            scanTo("done");
            let rows = visibleRows();
            compare(rows.length, 2);
            verify(rows[0].entrance && rows[1].entrance);
            scanTo("done"); // the same addresses again: no entrance
            rows = visibleRows();
            compare(rows.length, 2);
            verify(!rows[0].entrance && !rows[1].entrance);
        }

        function test_rowAnimationsOff() {
            c.appearance.setFx({rowAnimations: false});
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: 20}]);
            scanTo("done");
            verify(!visibleRows()[0].entrance);
            compare(visibleRows()[0].opacity, 1);
        }

        function test_copyBestAndRow() {
            h.loadServer("cdn.example");
            h.script("cdn.example", [{ip: "10.0.0.1", delayMs: 10}, {ip: "10.0.0.2", delayMs: 20}]);
            scanTo("done");
            const spy = toastSpy();
            tap(find("bestCopy"));
            compare(spy.signalArguments[0][0], "Best IP copied");
            tryVerify(() => findChild(page, "checkIcon") !== null);
            tryVerify(() => findChild(page, "copyIcon") !== null, 2000); // back after 1.2 s
            tap(visibleRows()[0]);
            compare(spy.signalArguments[1][0], "Copied 10.0.0.2");
            tryCompare(h, "clipboardWrites", ["10.0.0.1", "10.0.0.2"]);
        }

        function test_copyTop5AndShortcut() {
            h.loadServer("cdn.example");
            h.scriptRange("cdn.example", "10.0.0.", 7, 10, 5, 0);
            scanTo("done");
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
            scanTo("done");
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
            c.appearance.applyPreset("performance");
            verify(!c.appearance.dockBlur);
            verify(!backdrop.animated || !c.appearance.anim);
            compare(backdrop.blobs, c.appearance.blobs);
            c.appearance.applyPreset("original");
            verify(backdrop.animated);
            verify(c.appearance.dockBlur);
        }
    }
}
