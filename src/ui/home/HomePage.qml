pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Mosswick.Ui

// The main screen, back to front: the aurora backdrop, one scrolling column
// (header, config card, scan panel, results, footer) at most 560 wide, the
// dock pinned to the bottom, and the toast. It owns the toast, the shortcuts
// and the ways to the other screens.
FocusScope {
    id: page

    required property AppController controller
    // Shown by "Build configs" as a modal sheet when set (a Popup taking
    // `controller`); until then the dock's button only explains itself.
    property Component workbenchSheet: null

    signal settingsRequested()
    signal historyRequested()
    signal phoneRequested()
    signal closeRequested()

    // The builder sheet while it is shown.
    property var activeSheet: null
    readonly property bool sheetOpen: activeSheet !== null

    readonly property real columnWidth: Math.min(560, width)

    focus: true
    // The page opens at the top, where the link goes; the scan button is one
    // Ctrl+Enter away wherever it lies.
    Component.onCompleted: forceActiveFocus()

    function showToast(message: string) {
        toast.show(message);
    }

    function openWorkbench() {
        if (!controller.session.hasAnyResults || workbenchSheet === null) {
            showToast(qsTr("Scan first to build configs"));
            return;
        }
        const c = page.controller;
        const sheet = workbenchSheet.createObject(page, {session: c.session, intake: c.intake, builder: c.builder,
                                                          copy: c.copy, appearance: c.appearance, timings: c.timings});
        activeSheet = sheet;
        sheet.closed.connect(() => {
            page.activeSheet = null;
            sheet.destroy();
        });
        sheet.open();
    }

    // Scrolls the column so that an item inside it is clear of the dock.
    function revealItem(item: Item) {
        let inside = item;
        while (inside && inside !== content)
            inside = inside.parent;
        if (!inside)
            return;
        const top = scroller.contentItem.mapFromItem(item, 0, 0).y;
        const bottom = top + item.height;
        const visibleBottom = scroller.contentY + scroller.height - 128;
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - 20);
        else if (bottom > visibleBottom)
            scroller.contentY = Math.max(0, Math.min(scroller.contentHeight - scroller.height,
                                                     bottom - scroller.height + 128));
    }

    Connections {
        target: page.controller
        function onToast(message) { page.showToast(message) }
    }
    // The first clean address of each scan comes into view once, even below
    // an open config card on a short window (the scan may end before the
    // first progress tick shows it).
    property bool firstResultShown: false
    property bool wasScanning: false
    Connections {
        target: page.controller.session
        function onStateChanged() {
            const scanning = page.controller.session.scanning;
            if (scanning && !page.wasScanning)
                page.firstResultShown = false; // a new scan
            page.wasScanning = scanning;
        }
        function onResultCountChanged() {
            const session = page.controller.session;
            if (page.firstResultShown || session.results.count === 0 || !(session.scanning || session.done))
                return;
            page.firstResultShown = true;
            results.forceLayout(); // the best card has just been shown: place it now
            content.forceLayout();
            page.revealItem(results.bestCard);
        }
    }
    Connections {
        target: page.Window.window
        // Keeps the focused control in view while Tab walks the page.
        function onActiveFocusItemChanged() { page.revealItem(page.Window.activeFocusItem) }
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: page.visible
        onActivated: page.controller.session.toggleScan()
    }
    Shortcut {
        sequence: "Ctrl+Shift+C"
        enabled: page.visible
        onActivated: page.controller.copy.generateAndCopy()
    }

    AuroraBackdrop {
        objectName: "backdrop"
        anchors.fill: parent
        animated: page.controller.appearance.anim && !page.sheetOpen
        blobs: page.controller.appearance.blobs
        washes: page.controller.appearance.washes
        halfRes: page.controller.appearance.halfRes
    }

    // With the dock's blur on, the column is cut off at the dock's top edge and
    // the dock shows a blurred copy of what scrolls beneath it. The blur reads
    // the column alone: a live layer asks for a frame after every change of its
    // source, so reading the drifting backdrop would double the frames of an
    // idle window. The backdrop under the dock, soft already, shows through.
    Item {
        id: viewport
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: dock.blurActive ? page.height - dock.height : page.height
        clip: dock.blurActive

        Flickable {
            id: scroller
            objectName: "scroller"
            width: parent.width
            height: page.height
            contentWidth: width
            contentHeight: content.height + 20 + 128
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { height: viewport.height }

            Column {
                id: content
                x: (scroller.width - page.columnWidth) / 2 + Theme.pageMargin
                y: 20
                width: page.columnWidth - 2 * Theme.pageMargin
                spacing: Theme.spacingXxl

                Header { width: parent.width }
                ConfigCard {
                    width: parent.width
                    intake: page.controller.intake
                    session: page.controller.session
                    appearance: page.controller.appearance
                }
                ScanHero {
                    id: hero
                    width: parent.width
                    session: page.controller.session
                    appearance: page.controller.appearance
                }
                ResultsSection {
                    id: results
                    width: parent.width
                    session: page.controller.session
                    intake: page.controller.intake
                    copy: page.controller.copy
                    appearance: page.controller.appearance
                    routeWarning: page.controller.routeWarning
                    tuning: page.controller.tuning
                    onNotice: (message) => page.showToast(message)
                    // Rows draw within a step of the viewport. The band moves
                    // in whole steps, so scrolling re-decides the rows only
                    // now and then, never a frame late.
                    readonly property real step: 320
                    shownTop: Math.floor((scroller.contentY - content.y - y) / step) * step - step
                    shownBottom: shownTop + scroller.height + 3 * step
                }
                Footer { width: parent.width; topPadding: 4 }
            }
        }
    }

    Dock {
        id: dock
        objectName: "dock"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.columnWidth
        session: page.controller.session
        intake: page.controller.intake
        copy: page.controller.copy
        appearance: page.controller.appearance
        blurSource: content
        blurSourceRect: Qt.rect(x - content.x + scroller.contentX, y - content.y + scroller.contentY, width, height)
        onBuildConfigs: page.openWorkbench()
    }

    TunnelWarning { warning: page.controller.routeWarning }

    // In the window's overlay, so a toast from the builder sheet shows above it.
    Toast {
        id: toast
        richShadows: page.controller.appearance.richShadows
        objectName: "toast"
        parent: page.Overlay.overlay
        duration: page.controller.timings.toastMs
        z: 100
        visible: page.visible
        anchors.horizontalCenter: parent.horizontalCenter
        // Over the dock, in the same place with the builder sheet open: the
        // overlay draws it above the sheet where the sheet reaches that high.
        baseY: page.height - 112 - height
        maxWidth: page.columnWidth - 2 * Theme.pageMargin
    }

    component Header: RowLayout {
        spacing: Theme.spacingXl

        Logo { }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: qsTr("Mosswick")
                color: Theme.primaryText
                font.pixelSize: Theme.heading1
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Orrinby edition")
                color: Theme.mutedText
                font.pixelSize: Theme.labelM
                elide: Text.ElideRight
            }
        }

        StatusPill { session: page.controller.session }

        IconTap {
            objectName: "historyButton"
            iconName: "clock"
            tooltip: qsTr("History")
            onClicked: page.historyRequested()
        }
        IconTap {
            objectName: "phoneButton"
            iconName: "phone"
            tooltip: qsTr("Serve to my phone")
            onClicked: page.phoneRequested()
        }
        IconTap {
            objectName: "settingsButton"
            iconName: "gear"
            tooltip: qsTr("Appearance settings")
            onClicked: page.settingsRequested()
        }
        IconTap {
            objectName: "closeButton"
            iconName: "close"
            tooltip: qsTr("Close app")
            onClicked: page.closeRequested()
        }
    }

    // The mark: a moss sprig curling into a wick flame, on the brand gradient.
    component Logo: Item {
        implicitWidth: 44
        implicitHeight: 44
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Mosswick")

        GradientRect {
            anchors.fill: parent
            radius: Theme.insetRadius
            colors: Theme.brandColors
            stops: Theme.thumbStops
            begin: Qt.point(-1, -1)
            end: Qt.point(1, 1)
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: Theme.darkText
                strokeColor: "transparent"
                PathSvg { path: "M22 8 C29 15 32 22 27 29 C25 32 23 33 22 36 C21 33 19 32 17 29 C12 22 15 15 22 8 Z" }
            }
            ShapePath {
                fillColor: Theme.alpha(Theme.accent, Theme.alphaSolid)
                strokeColor: "transparent"
                PathSvg { path: "M22 17 C25 21 25.5 24 23.5 27 C22.8 28 22.3 29 22 30 C21.7 29 21.2 28 20.5 27 C18.5 24 19 21 22 17 Z" }
            }
        }
    }

    component Footer: Column {
        spacing: Theme.spacingXs
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Mosswick · clean edges for your own server")
            color: Theme.secondaryText
            font.pixelSize: Theme.labelM
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Every address is verified through a real tunnel. Nothing leaves but the probes.")
            color: Theme.mutedText
            font.pixelSize: Theme.labelS
            wrapMode: Text.WordWrap
        }
    }
}
