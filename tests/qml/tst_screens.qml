import QtQuick
import QtTest
import Mosswick.Ui
import Mosswick.Testing

// Screenshots of the home page in each state, kept under the artifacts folder
// for review (first start, scanning, done with 254 rows, stopped, several
// groups, toast shown, and the cheap preset).
Item {
    id: root
    width: 460
    height: 820

    Component { id: harnessComponent; Harness { } }
    Component { id: pageComponent; HomePage { anchors.fill: parent } }

    TestCase {
        id: tc
        name: "Screens"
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
            if (c.intake.configOpen) // later starts show the folded card
                c.intake.toggleConfigOpen();
            waitForRendering(page);
        }

        // Nothing on the page still on its way: each row has entered, the ring
        // stands at its count. (While a scan runs, both keep moving.)
        function atRest(item) {
            if (item.entrance === true && item.t < 1)
                return false;
            if (item.shownProgress !== undefined && item.shownProgress !== item.target)
                return false;
            for (let i = 0; i < item.children.length; ++i)
                if (!atRest(item.children[i]))
                    return false;
            return true;
        }

        function shoot(name) {
            const toast = findChild(page, "toast");
            const body = findChild(page, "configBody");
            tryVerify(() => (c.session.scanning || atRest(page))
                      && toast.opacity === (toast.shown ? 1 : 0)
                      && toast.y === toast.baseY + (toast.shown ? 0 : 0.35 * toast.height)
                      && body.parent.height === (c.intake.configOpen ? body.implicitHeight + 18 : 0),
                      10000, "the page comes to rest");
            waitForRendering(page);
            const image = grabImage(root);
            verify(image.width === root.width && image.height === root.height);
            if (h.artifactsDir.length > 0)
                image.save(h.artifactsDir + "/" + name + ".png");
        }

        function test_firstStart() {
            c.intake.toggleConfigOpen(); // a first start shows the open card
            shoot("home_first_start");
        }

        function test_scanning() {
            h.loadServer("edge.example.dev");
            h.scriptRange("edge.example.dev", "104.16.2.", 60, 40, 9, 60);
            c.session.toggleScan();
            tryVerify(() => c.session.scanned >= 12, 5000);
            shoot("home_scanning");
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Stopped, 5000);
            shoot("home_stopped");
        }

        function test_done254() {
            h.loadServer("edge.example.dev");
            h.scriptRange("edge.example.dev", "104.16.2.", 254, 37, 3, 0);
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Done, 10000);
            shoot("home_done_254");
            findChild(page, "scroller").contentY = 900;
            shoot("home_done_254_scrolled");
        }

        function test_groupsAndToast() {
            c.intake.parseLink("vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@a.example:443?path=/ws#Frankfurt\n"
                        + "vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@b.example:443?path=/ws#Helsinki\n"
                        + "vless://8f3c2a1e-5b7d-4e9f-a2c4-000000000001@c.example:443?path=/ws#Warsaw");
            h.script("a.example", [{ip: "104.16.2.7", delayMs: 87}, {ip: "104.16.2.19", delayMs: 140},
                                   {ip: "104.16.2.44", delayMs: 420}, {ip: "104.16.2.90", delayMs: 777}]);
            h.script("b.example", [{ip: "104.16.2.8", delayMs: 65}]);
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Done, 5000);
            page.showToast("Copied 104.16.2.19");
            shoot("home_groups_toast");
        }

        function test_performancePreset() {
            c.appearance.applyPreset(Preset.Performance);
            h.loadServer("edge.example.dev");
            h.scriptRange("edge.example.dev", "104.16.2.", 8, 90, 40, 0);
            c.session.toggleScan();
            tryCompare(c.session, "status", ScanStatus.Done, 5000);
            shoot("home_performance_preset");
        }
    }
}
