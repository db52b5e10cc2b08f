import QtQuick
import QtQuick.Controls
import QtTest
import Mosswick.Ui
import Mosswick.Testing

// The appearance page pushed over the home page, as the window's stack does:
// presets and the badge, the switches, the frame-rate selector, the ways back.
Item {
    id: root
    width: 460
    height: 820

    Component { id: harnessComponent; Harness { } }
    Component {
        id: settingsComponent
        SettingsPage { onBackRequested: StackView.view.pop() }
    }
    Component {
        id: shellComponent
        StackView {
            id: stack
            required property AppController controller
            anchors.fill: parent
            initialItem: HomePage {
                controller: stack.controller
                onSettingsRequested: stack.push(settingsComponent, {appearance: stack.controller.appearance,
                                                                    ports: stack.controller.ports})
            }
        }
    }

    TestCase {
        id: tc
        name: "Settings"
        when: windowShown

        property var h
        property var c
        property var stack
        // Every effect flag, as the appearance names its properties.
        readonly property var flags: ["anim", "blobs", "halfRes", "washes", "richShadows", "glowBlur", "dockBlur",
                                      "buttonFlow", "ringGlow", "rowAnimations", "liteRows"]

        function cleanup() {
            stack.destroy();
            stack = null;
            wait(0); // runs the deferred deletion now, before the harness's
        }

        function init() {
            failOnWarning(/.*/);
            h = createTemporaryObject(harnessComponent, tc);
            c = h.controller;
            stack = shellComponent.createObject(root, {controller: c});
            if (c.intake.configOpen)
                c.intake.toggleConfigOpen();
            waitForRendering(stack);
        }

        function openPage() {
            // The home page opens scrolled to show its scan button; the gear
            // sits in the header above it.
            findChild(stack.currentItem, "scroller").contentY = 0;
            mouseClick(findChild(stack.currentItem, "settingsButton"));
            tryVerify(() => stack.depth === 2 && !stack.busy, 10000);
            return stack.currentItem;
        }

        function find(page, name) {
            const item = findChild(page, name);
            verify(item, "no item named " + name);
            return item;
        }

        function selectedPresets(page) {
            return ["original", "balanced", "performance"].filter(p => find(page, "preset_" + p).selected);
        }

        function tap(page, name) {
            const item = find(page, name);
            page.revealItem(item);
            waitForRendering(page);
            mouseClick(item);
        }

        function tapSwitch(page, flag) {
            tap(page, "switch_" + flag);
        }

        function inside(item, ancestor) {
            for (let i = item; i; i = i.parent) {
                if (i === ancestor)
                    return true;
            }
            return false;
        }

        function test_defaultsSelectOriginal() {
            const page = openPage();
            compare(selectedPresets(page), ["original"]);
            verify(!find(page, "customBadge").visible);
            compare(find(page, "fpsSelector").selectedIndex, 0);
            compare(find(page, "switch_halfRes").value, false);
            compare(find(page, "switch_anim").value, true);
        }

        function test_toggleMakesCustomAndBack() {
            const page = openPage();
            tapSwitch(page, "rowAnimations");
            verify(!c.appearance.rowAnimations);
            compare(selectedPresets(page), []);
            verify(find(page, "customBadge").visible);
            if (h.artifactsDir.length > 0)
                grabImage(root).save(h.artifactsDir + "/settings_custom.png");
            tapSwitch(page, "rowAnimations");
            compare(selectedPresets(page), ["original"]);
            verify(!find(page, "customBadge").visible);
        }

        function test_liteRowsNeverChangesTheSelection_data() {
            return [{tag: "original", preset: "original"}, {tag: "balanced", preset: "balanced"},
                    {tag: "performance", preset: "performance"}];
        }
        function test_liteRowsNeverChangesTheSelection(data) {
            const page = openPage();
            tap(page, "preset_" + data.preset);
            compare(selectedPresets(page), [data.preset]);
            for (let i = 0; i < 2; ++i) {
                tapSwitch(page, "liteRows");
                compare(selectedPresets(page), [data.preset]);
                verify(!find(page, "customBadge").visible);
            }
        }

        function test_performanceSwitchesOffAndStillsTheBackdrop() {
            const page = openPage();
            tapSwitch(page, "liteRows"); // off: the preset keeps it as it is
            tap(page, "preset_performance");
            const on = tc.flags.filter(flag => c.appearance[flag]);
            compare(on, ["halfRes"]);
            const backdrop = find(page, "settingsBackdrop");
            verify(!backdrop.animated);
            verify(!backdrop.blobs);
            verify(!backdrop.washes);
            verify(find(stack.get(0), "backdrop").blobs === false, "the page behind shows it too");
        }

        function test_frameRateSelector_data() {
            return [{tag: "stored 60", stored: 60, index: 1}, {tag: "stored 30", stored: 30, index: 2},
                    {tag: "stored 0", stored: 0, index: 0}];
        }
        function test_frameRateSelector(data) {
            c.appearance.setFpsLimit(data.stored);
            const page = openPage();
            const selector = find(page, "fpsSelector");
            compare(selector.selectedIndex, data.index);
            page.revealItem(selector);
            waitForRendering(page);
            mouseClick(selector, selector.width * 5 / 6, selector.height / 2);
            compare(c.appearance.fpsLimit, 30);
            mouseClick(selector, selector.width / 6, selector.height / 2);
            compare(c.appearance.fpsLimit, 0);
        }

        // The ports field takes the command line's list, says why a text is no
        // list at once, and offers the link's own port while empty.
        function test_portsField() {
            const page = openPage();
            const field = find(page, "portsField");
            const error = find(page, "portsError");
            compare(field.placeholderText, String(c.intake.port));
            page.revealItem(field);
            waitForRendering(page);
            mouseClick(field);
            keyClick(Qt.Key_4); keyClick(Qt.Key_4); keyClick(Qt.Key_3); keyClick(Qt.Key_Comma); keyClick(Qt.Key_0);
            compare(c.ports.text, "443,0");
            verify(error.visible);
            verify(error.text.indexOf("“0” is not a port") >= 0, error.text);
            keyClick(Qt.Key_Backspace);
            keyClick(Qt.Key_8); keyClick(Qt.Key_4); keyClick(Qt.Key_4); keyClick(Qt.Key_3);
            compare(c.ports.text, "443,8443");
            compare(c.ports.error, "");
            verify(!error.visible);
        }

        function test_everySwitchReachesItsOwnFlag() {
            const page = openPage();
            for (const flag of tc.flags) {
                const before = tc.flags.map(f => c.appearance[f]);
                tapSwitch(page, flag);
                const after = tc.flags.map(f => c.appearance[f]);
                compare(tc.flags.filter((f, i) => after[i] !== before[i]), [flag]);
                compare(find(page, "switch_" + flag).value, after[tc.flags.indexOf(flag)]);
            }
        }

        function test_waysBack_data() {
            return [{tag: "back button", way: "button"}, {tag: "Escape", way: "escape"}, {tag: "Alt+Left", way: "altLeft"}];
        }
        function test_waysBack(data) {
            const page = openPage();
            tryVerify(() => page.activeFocus, 10000);
            if (data.way === "button")
                mouseClick(find(page, "backButton"));
            else if (data.way === "escape")
                keyClick(Qt.Key_Escape);
            else
                keyClick(Qt.Key_Left, Qt.AltModifier);
            tryVerify(() => stack.depth === 1 && !stack.busy, 10000);
        }

        function test_everyControlHasANameAndIsReachable() {
            const page = openPage();
            const names = [];
            for (let i = 0; i < 20; ++i) {
                keyClick(Qt.Key_Tab);
                const item = page.Window.activeFocusItem;
                if (!inside(item, page))
                    continue;
                verify(item.Accessible.name.length > 0, "a control without a name: " + item);
                names.push(item.Accessible.name);
            }
            for (const wanted of ["Back", "Original", "Performance", "Animated aurora", "Lightweight rows", "30"])
                verify(names.indexOf(wanted) >= 0, wanted + " not reached: " + names.join(" | "));
            // Space flips the focused switch.
            while (page.Window.activeFocusItem.Accessible.name !== "Rich shadows")
                keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Space);
            verify(!c.appearance.richShadows);
        }
    }
}
