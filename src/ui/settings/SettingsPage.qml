pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// Appearance: three presets, the eleven effect switches and the frame-rate
// cap. It keeps nothing; every change goes to the controller, which saves it
// at once, and shows here and on the backdrop behind the page.
FocusScope {
    id: page

    required property AppController controller

    signal backRequested()

    // Title, description and flag name (appearance property and setFx key) of each effect switch, in order.
    readonly property var toggles: [
        ["Animated aurora", "The slow drift of the aurora lights. Off freezes the backdrop \u2014 the GPU stops redrawing it.", "anim"],
        ["Aurora lights", "The three coloured light discs. A full-screen layer \u2014 turning them off is the biggest single saving.", "blobs"],
        ["Half-resolution aurora", "Draws the aurora at a quarter of the pixels and upscales it. Same soft picture, far less GPU work.", "halfRes"],
        ["Light washes", "The soft colour washes behind the cards. Pure decoration; off is cheaper.", "washes"],
        ["Rich shadows", "The deep, soft shadows of the original look. Off uses light shadows \u2014 flatter, faster to draw.", "richShadows"],
        ["Blurred glow", "Real blur filters for glows like the ring halo. Off paints a stepped halo instead \u2014 reads the same, no blur pass.", "glowBlur"],
        ["Dock blur", "Blur behind the bottom bar. One of the priciest effects while scrolling.", "dockBlur"],
        ["Button flow", "The moving gradient on the scan button while a scan runs.", "buttonFlow"],
        ["Ring glow", "The halo around the scan ring, and its gradient arc. Off draws the arc in one flat colour.", "ringGlow"],
        ["Row animations", "Result rows fade and rise as they arrive.", "rowAnimations"],
        ["Lightweight rows", "Drops each result row\u2019s extra layer once its entrance ends. Invisible \u2014 pure speed with many results.", "liteRows"]
    ]
    // Title, description and preset of each preset card, in order.
    readonly property var presets: [
        ["Original", "The full design as it was before any optimisation \u2014 every effect rich.", Preset.Original],
        ["Balanced", "Aurora stays, drawn the cheap way \u2014 light shadows, stepped glows, half-res lights.", Preset.Balanced],
        ["Performance", "Plain and fast \u2014 no aurora, no blur, no motion.", Preset.Performance]
    ]

    objectName: "settingsPage"
    focus: true
    Keys.onEscapePressed: page.backRequested()
    Keys.onBackPressed: page.backRequested()
    Shortcut {
        sequence: "Alt+Left"
        enabled: page.visible
        onActivated: page.backRequested()
    }

    // Scrolls the list so that an item inside it is fully in view.
    function revealItem(item: Item) {
        let inside = item;
        while (inside && inside !== list)
            inside = inside.parent;
        if (!inside)
            return;
        const top = scroller.contentItem.mapFromItem(item, 0, 0).y;
        const bottom = top + item.height;
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - 12);
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + 12);
    }

    Connections {
        target: page.Window.window
        enabled: page.visible
        // Keeps the focused control in view while Tab walks the page.
        function onActiveFocusItemChanged() {
            if (page && page.Window.window) // not while the page is torn down
                page.revealItem(page.Window.window.activeFocusItem);
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }
    AuroraBackdrop {
        objectName: "settingsBackdrop"
        anchors.fill: parent
        animated: page.controller.appearance.anim
        blobs: page.controller.appearance.blobs
        washes: page.controller.appearance.washes
        halfRes: page.controller.appearance.halfRes
    }

    ColumnLayout {
        id: frame
        width: Math.min(560, page.width)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 16
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.pageMargin
            Layout.rightMargin: Theme.pageMargin
            spacing: Theme.spacingXl
            IconTap {
                objectName: "backButton"
                iconName: "back"
                tooltip: "Back"
                focus: true
                onClicked: page.backRequested()
            }
            Text {
                Layout.fillWidth: true
                text: "Appearance"
                color: Theme.primaryText
                font.pixelSize: Theme.heading1
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle {
                objectName: "customBadge"
                visible: page.controller.appearance.preset === Preset.Custom
                implicitWidth: badgeText.implicitWidth + 20
                implicitHeight: badgeText.implicitHeight + 8
                radius: height / 2
                color: Theme.alpha(Theme.amber, 0.14)
                border.width: 1
                border.color: Theme.alpha(Theme.amber, 0.4)
                Accessible.role: Accessible.StaticText
                Accessible.name: badgeText.text
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "Custom"
                    color: Theme.amber
                    font.pixelSize: Theme.labelM
                    font.weight: Font.Bold
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "settingsScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: list.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { }

            ColumnLayout {
                id: list
                x: Theme.pageMargin
                y: 12
                width: scroller.width - 2 * Theme.pageMargin
                spacing: Theme.spacingXl

                SectionLabel { label: "Preset" }
                Repeater {
                    model: page.presets
                    PresetCard { Layout.fillWidth: true }
                }

                SectionLabel { label: "Customize"; Layout.topMargin: 8 }
                GlassCard {
                    Layout.fillWidth: true
                    implicitHeight: toggleColumn.implicitHeight + 2 * (inset + 1)
                    Column {
                        id: toggleColumn
                        width: parent.width
                        spacing: Theme.spacingL
                        Repeater {
                            model: page.toggles
                            Column {
                                id: toggleEntry
                                required property var modelData
                                required property int index
                                width: toggleColumn.width
                                spacing: Theme.spacingL
                                RowDivider { visible: toggleEntry.index > 0; width: parent.width }
                                ToggleRow {
                                    width: parent.width
                                    title: toggleEntry.modelData[0]
                                    description: toggleEntry.modelData[1]
                                    flag: toggleEntry.modelData[2]
                                    value: page.controller.appearance[toggleEntry.modelData[2]]
                                }
                            }
                        }
                    }
                }

                SectionLabel { label: "Frame rate"; Layout.topMargin: 8 }
                GlassCard {
                    Layout.fillWidth: true
                    implicitHeight: fpsColumn.implicitHeight + 2 * (inset + 1)
                    ColumnLayout {
                        id: fpsColumn
                        width: parent.width
                        spacing: Theme.spacingM
                        Text {
                            text: "Refresh-rate cap"
                            color: Theme.primaryText
                            font.pixelSize: Theme.labelL
                            font.weight: Font.Bold
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Caps this app\u2019s display refresh rate. Lower can feel steadier on weak GPUs and is kinder to the battery; Max uses your screen\u2019s full rate."
                            color: Theme.mutedText
                            font.pixelSize: Theme.labelM
                            wrapMode: Text.WordWrap
                        }
                        Segmented {
                            objectName: "fpsSelector"
                            Layout.topMargin: 4
                            Layout.preferredWidth: 240
                            options: ["Max", "60", "30"]
                            selectedIndex: page.controller.appearance.fpsOption
                            onActivated: (index) => page.controller.appearance.chooseFpsOption(index)
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: "Changes apply instantly and are saved automatically."
                    color: Theme.mutedText
                    font.pixelSize: Theme.labelM
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    component PresetCard: KitButton {
        id: card

        required property var modelData
        readonly property bool selected: page.controller.appearance.preset === modelData[2]

        objectName: "preset_" + modelData[0].toLowerCase()
        label: modelData[0]
        checkable: false
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.description: modelData[1]
        implicitHeight: cardText.implicitHeight + 32
        padding: 16
        onClicked: page.controller.appearance.applyPreset(modelData[2])

        background: RippleSurface {
            control: card
            radius: Theme.buttonRadius
            fillColor: card.selected ? Theme.alpha(Theme.teal, 0.10) : Theme.alpha(Theme.glassTint, 0.05)
            edgeColor: card.selected ? Theme.alpha(Theme.teal, 0.55) : Theme.alpha(Theme.glassEdge, 0.14)
            border.width: card.selected ? 1.4 : 1
        }
        contentItem: RowLayout {
            spacing: Theme.spacingXl
            ColumnLayout {
                id: cardText
                Layout.fillWidth: true
                spacing: Theme.spacingXs
                Text {
                    text: card.modelData[0]
                    color: card.selected ? Theme.teal : Theme.primaryText
                    font.pixelSize: Theme.heading4
                    font.weight: Font.ExtraBold
                }
                Text {
                    Layout.fillWidth: true
                    text: card.modelData[1]
                    color: Theme.secondaryText
                    font.pixelSize: Theme.labelM
                    wrapMode: Text.WordWrap
                }
            }
            Icon {
                objectName: card.selected ? "presetChecked" : "presetUnchecked"
                name: card.selected ? "check_circle" : "circle"
                size: 22
                color: card.selected ? Theme.teal : Theme.mutedText
            }
        }
    }

    component ToggleRow: RowLayout {
        id: toggle

        property string title
        property string description
        property string flag
        property bool value

        objectName: "toggle_" + flag
        spacing: Theme.spacingXl

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: toggle.title
                color: Theme.primaryText
                font.pixelSize: Theme.labelL
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: toggle.description
                color: Theme.mutedText
                font.pixelSize: Theme.labelM
                wrapMode: Text.WordWrap
            }
        }
        AppSwitch {
            objectName: "switch_" + toggle.flag
            label: toggle.title
            Accessible.description: toggle.description
            value: toggle.value
            onToggled: (wanted) => page.controller.appearance.setFx({[toggle.flag]: wanted})
        }
    }

    component RowDivider: Rectangle {
        implicitHeight: 1
        color: Theme.alpha(Theme.glassEdge, 0.08)
    }
}
