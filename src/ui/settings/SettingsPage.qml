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

    required property Appearance appearance
    // The language choice; the section is hidden without one.
    property UiLanguage language: null
    // The scan's ports; without it the page shows no ports field.
    property PortSetting ports: null
    // The scan's extra rounds and speed test; none hides them.
    property ScanTuning tuning: null
    property int holdMs: 0
    property int repeatMs: 0

    signal backRequested()

    // Title, description, preset and object-name key of each preset card, in order.
    readonly property var presets: [
        [qsTr("Original"), qsTr("The full design as it was before any optimisation \u2014 every effect rich."), Preset.Original, "original"],
        [qsTr("Balanced"), qsTr("Aurora stays, drawn the cheap way \u2014 light shadows, stepped glows, half-res lights."), Preset.Balanced, "balanced"],
        [qsTr("Performance"), qsTr("Plain and fast \u2014 no aurora, no blur, no motion."), Preset.Performance, "performance"]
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
        animated: page.appearance.anim
        blobs: page.appearance.blobs
        washes: page.appearance.washes
        halfRes: page.appearance.halfRes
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
                tooltip: qsTr("Back")
                focus: true
                onClicked: page.backRequested()
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Appearance")
                color: Theme.primaryText
                font.pixelSize: Theme.heading1
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle {
                objectName: "customBadge"
                visible: page.appearance.preset === Preset.Custom
                implicitWidth: badgeText.implicitWidth + 20
                implicitHeight: badgeText.implicitHeight + 8
                radius: height / 2
                color: Theme.alpha(Theme.caution, Theme.alphaEdge)
                border.width: 1
                border.color: Theme.alpha(Theme.caution, Theme.alphaMedium)
                Accessible.role: Accessible.StaticText
                Accessible.name: badgeText.text
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: qsTr("Custom", "appearance badge")
                    color: Theme.caution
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

                SectionLabel {
                    visible: page.language !== null
                    label: qsTr("Language")
                }
                Segmented {
                    objectName: "languageSelector"
                    visible: page.language !== null
                    Layout.fillWidth: true
                    richShadows: page.appearance.richShadows
                    options: page.language ? page.language.choiceNames : []
                    selectedIndex: page.language ? page.language.choice : 0
                    onActivated: (index) => page.language.choose(index)
                }

                SectionLabel { label: qsTr("Preset"); Layout.topMargin: 8 }
                Repeater {
                    model: page.presets
                    PresetCard { Layout.fillWidth: true }
                }

                SectionLabel { label: qsTr("Customize"); Layout.topMargin: 8 }
                GlassCard {
                    Layout.fillWidth: true
                    implicitHeight: toggleColumn.implicitHeight + 2 * (inset + 1)
                    Column {
                        id: toggleColumn
                        width: parent.width
                        spacing: Theme.spacingL
                        ToggleRow {
                            flag: "anim"
                            title: qsTr("Animated aurora")
                            description: qsTr("The slow drift of the aurora lights. Off freezes the backdrop \u2014 the GPU stops redrawing it.")
                            value: page.appearance.anim
                            onToggled: (wanted) => page.appearance.anim = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "blobs"
                            title: qsTr("Aurora lights")
                            description: qsTr("The three coloured light discs. A full-screen layer \u2014 turning them off is the biggest single saving.")
                            value: page.appearance.blobs
                            onToggled: (wanted) => page.appearance.blobs = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "halfRes"
                            title: qsTr("Half-resolution aurora")
                            description: qsTr("Draws the aurora at a quarter of the pixels and upscales it. Same soft picture, far less GPU work.")
                            value: page.appearance.halfRes
                            onToggled: (wanted) => page.appearance.halfRes = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "washes"
                            title: qsTr("Light washes")
                            description: qsTr("The soft colour washes behind the cards. Pure decoration; off is cheaper.")
                            value: page.appearance.washes
                            onToggled: (wanted) => page.appearance.washes = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "richShadows"
                            title: qsTr("Rich shadows")
                            description: qsTr("The deep, soft shadows of the original look. Off uses light shadows \u2014 flatter, faster to draw.")
                            value: page.appearance.richShadows
                            onToggled: (wanted) => page.appearance.richShadows = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "glowBlur"
                            title: qsTr("Blurred glow")
                            description: qsTr("Real blur filters for glows like the ring halo. Off paints a stepped halo instead \u2014 reads the same, no blur pass.")
                            value: page.appearance.glowBlur
                            onToggled: (wanted) => page.appearance.glowBlur = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "dockBlur"
                            title: qsTr("Dock blur")
                            description: qsTr("Blur behind the bottom bar. One of the priciest effects while scrolling.")
                            value: page.appearance.dockBlur
                            onToggled: (wanted) => page.appearance.dockBlur = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "buttonFlow"
                            title: qsTr("Button flow")
                            description: qsTr("The moving gradient on the scan button while a scan runs.")
                            value: page.appearance.buttonFlow
                            onToggled: (wanted) => page.appearance.buttonFlow = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "ringGlow"
                            title: qsTr("Ring glow")
                            description: qsTr("The halo around the scan ring, and its gradient arc. Off draws the arc in one flat colour.")
                            value: page.appearance.ringGlow
                            onToggled: (wanted) => page.appearance.ringGlow = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "rowAnimations"
                            title: qsTr("Row animations")
                            description: qsTr("Result rows fade and rise as they arrive.")
                            value: page.appearance.rowAnimations
                            onToggled: (wanted) => page.appearance.rowAnimations = wanted
                        }
                        RowDivider { }
                        ToggleRow {
                            flag: "liteRows"
                            title: qsTr("Lightweight rows")
                            description: qsTr("Drops each result row\u2019s extra layer once its entrance ends. Invisible \u2014 pure speed with many results.")
                            value: page.appearance.liteRows
                            onToggled: (wanted) => page.appearance.liteRows = wanted
                        }
                    }
                }

                SectionLabel { label: qsTr("Frame rate"); Layout.topMargin: 8 }
                GlassCard {
                    Layout.fillWidth: true
                    implicitHeight: fpsColumn.implicitHeight + 2 * (inset + 1)
                    ColumnLayout {
                        id: fpsColumn
                        width: parent.width
                        spacing: Theme.spacingM
                        Text {
                            text: qsTr("Refresh-rate cap")
                            color: Theme.primaryText
                            font.pixelSize: Theme.labelL
                            font.weight: Font.Bold
                        }
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Caps this app\u2019s display refresh rate. Lower can feel steadier on weak GPUs and is kinder to the battery; Max uses your screen\u2019s full rate.")
                            color: Theme.mutedText
                            font.pixelSize: Theme.labelM
                            wrapMode: Text.WordWrap
                        }
                        Segmented {
                            objectName: "fpsSelector"
                            Layout.topMargin: 4
                            Layout.preferredWidth: 240
                            options: [qsTr("Max"), "60", "30"]
                            selectedIndex: page.appearance.fpsOption
                            onActivated: (index) => page.appearance.chooseFpsOption(index)
                        }
                    }
                }

                SectionLabel { label: qsTr("Scan"); Layout.topMargin: 8; visible: page.ports !== null }
                GlassCard {
                    visible: page.ports !== null
                    Layout.fillWidth: true
                    implicitHeight: portsColumn.implicitHeight + 2 * (inset + 1)
                    ColumnLayout {
                        id: portsColumn
                        width: parent.width
                        spacing: Theme.spacingM
                        Text {
                            text: qsTr("Ports")
                            color: Theme.primaryText
                            font.pixelSize: Theme.labelL
                            font.weight: Font.Bold
                        }
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Each address is tested on each of these ports, joined by commas (the CDN's TLS ports are 443, 2053, 2083, 2087, 2096 and 8443). Empty: the link's own port. Results and links keep the port that was clean.")
                            color: Theme.mutedText
                            font.pixelSize: Theme.labelM
                            wrapMode: Text.WordWrap
                        }
                        AppTextField {
                            id: portsField
                            objectName: "portsField"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            text: page.ports ? page.ports.text : ""
                            placeholderText: page.ports ? page.ports.placeholder : ""
                            inputMethodHints: Qt.ImhPreferNumbers
                            Accessible.name: qsTr("Ports")
                            Accessible.description: page.ports ? page.ports.error : ""
                            onTextEdited: page.ports.text = text
                        }
                        Text {
                            objectName: "portsError"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: page.ports ? page.ports.error : ""
                            color: Theme.danger
                            font.pixelSize: Theme.labelM
                            wrapMode: Text.WordWrap
                        }
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    active: page.tuning !== null
                    sourceComponent: ScanTuningCard {
                        objectName: "scanTuning"
                        tuning: page.tuning
                        holdMs: page.holdMs
                        repeatMs: page.repeatMs
                        richShadows: page.appearance.richShadows
                    }
                }

                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: qsTr("Changes apply instantly and are saved automatically.")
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
        readonly property bool selected: page.appearance.preset === modelData[2]

        objectName: "preset_" + modelData[3]
        label: modelData[0]
        checkable: false
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.description: modelData[1]
        implicitHeight: cardText.implicitHeight + 32
        padding: 16
        onClicked: page.appearance.applyPreset(modelData[2])

        background: RippleSurface {
            control: card
            radius: Theme.buttonRadius
            fillColor: card.selected ? Theme.alpha(Theme.accent, Theme.alphaTint) : Theme.alpha(Theme.glassTint, Theme.alphaWhisper)
            edgeColor: card.selected ? Theme.alpha(Theme.accent, Theme.alphaStrong) : Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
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
                    color: card.selected ? Theme.accent : Theme.primaryText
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
                color: card.selected ? Theme.accent : Theme.mutedText
            }
        }
    }

    component ToggleRow: RowLayout {
        id: toggle
        width: parent.width

        property string title
        property string description
        property string flag // names the row for tests
        property bool value

        signal toggled(bool wanted)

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
            onToggled: (wanted) => toggle.toggled(wanted)
        }
    }

    component RowDivider: Rectangle {
        width: parent.width
        implicitHeight: 1
        color: Theme.alpha(Theme.glassEdge, Theme.alphaSubtle)
    }
}
