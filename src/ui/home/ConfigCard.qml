pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// Where the server to scan for is given: a vless:// link and the four server
// fields it fills. Folds into a one-line summary; locked while a scan runs.
GlassCard {
    id: card
    objectName: "configCard"
    richShadows: card.appearance.richShadows

    required property ServerIntake intake
    required property ScanSession session
    required property Appearance appearance
    readonly property bool open: intake.configOpen
    readonly property bool locked: session.scanning

    inset: -1 // head and body keep their own margins
    implicitHeight: head.height + bodyClip.height + 2

    Column {
        width: card.width

        // The head: taps fold and unfold the card.
        AbstractButton {
            id: head
            objectName: "configHead"
            width: parent.width
            leftPadding: 18
            rightPadding: 18
            topPadding: 16
            bottomPadding: 16
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: (card.open ? qsTr("Config: %1, open") : qsTr("Config: %1, folded")).arg(card.intake.configSummary)
            onClicked: card.intake.toggleConfigOpen()
            Keys.onReturnPressed: card.intake.toggleConfigOpen()
            Keys.onEnterPressed: card.intake.toggleConfigOpen()

            background: RippleSurface {
                control: head
                radius: Theme.cardRadius
            }

            contentItem: RowLayout {
                spacing: Theme.spacingXl

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS
                    SectionLabel { label: qsTr("Config") }
                    Text {
                        objectName: "summary"
                        Layout.fillWidth: true
                        text: card.intake.configSummary
                        color: Theme.primaryText
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.body
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                Rectangle {
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                    radius: Theme.controlRadius
                    color: Theme.alpha(Theme.glassTint, Theme.alphaSubtle)
                    border.width: 1
                    border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
                    Icon {
                        objectName: "chevron"
                        anchors.centerIn: parent
                        name: "expand"
                        size: 18
                        color: Theme.secondaryText
                        rotation: card.open ? 180 : 0
                        Behavior on rotation {
                            EasedAnimation { duration: Theme.moveDuration }
                        }
                    }
                }
            }
        }

        // The body grows and shrinks downwards from the head.
        Item {
            id: bodyClip
            width: parent.width
            height: card.open ? body.implicitHeight + 18 : 0
            clip: true
            visible: height > 0
            Behavior on height {
                EasedAnimation { duration: Theme.unfoldDuration }
            }

            ColumnLayout {
                id: body
                objectName: "configBody"
                x: 18
                width: parent.width - 36
                spacing: 0
                enabled: !card.locked
                opacity: card.locked ? 0.6 : 1
                visible: card.open || bodyClip.height > 0

                Item { Layout.preferredHeight: 14 }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingM
                    CardField {
                        id: linkInput
                        objectName: "linkField"
                        Layout.fillWidth: true
                        holder: card.intake.linkField
                        placeholderText: qsTr("Paste a vless:// link")
                        Accessible.name: qsTr("vless:// link")
                        // Line breaks typed or pasted are dropped, so several
                        // links arrive joined and the parser splits them.
                        onTextEdited: holder.userEdit(text.replace(/[\r\n\u2028\u2029]/g, ""))
                    }
                    ChipButton {
                        objectName: "pasteButton"
                        label: qsTr("Paste")
                        onClicked: card.intake.pasteFromClipboard()
                    }
                }

                Item { Layout.preferredHeight: 14 }
                LabelledField {
                    label: qsTr("Domain / SNI")
                    holder: card.intake.domainField
                    hint: "my-app.pages.dev"
                    name: "domainField"
                }
                Item { Layout.preferredHeight: 10 }
                LabelledField {
                    label: qsTr("UUID")
                    holder: card.intake.uuidField
                    hint: "8f3c2a1e-5b7d-4e9f-a2c4…"
                    name: "uuidField"
                    linkValue: card.intake.linkUuid
                }
                Item { Layout.preferredHeight: 10 }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingL
                    LabelledField {
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        label: qsTr("Path")
                        holder: card.intake.pathField
                        hint: "/ws"
                        name: "pathField"
                        linkValue: card.intake.linkPath
                    }
                    LabelledField {
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        label: qsTr("Subnet")
                        holder: card.intake.subnetField
                        hint: "69.46.46."
                        name: "subnetField"
                        error: card.session.subnetError
                    }
                }
            }
        }
    }

    // One server field: a small bold label over its text field.
    component LabelledField: ColumnLayout {
        id: labelled
        required property string label
        required property TextHolder holder
        required property string hint
        required property string name
        // Why the text was refused; shown under the field, which turns rose.
        property string error: ""
        // The pasted link's value, which a scan uses instead of the field's.
        property string linkValue: ""
        readonly property bool overridden: linkValue.length > 0 && holder.text.trim() !== linkValue
        Layout.fillWidth: true
        spacing: Theme.spacingS
        Text {
            text: labelled.label
            color: Theme.secondaryText
            font.pixelSize: Theme.labelM
            font.weight: Font.Bold
        }
        CardField {
            objectName: labelled.name
            Layout.fillWidth: true
            holder: labelled.holder
            placeholderText: labelled.hint
            Accessible.name: labelled.label
            Accessible.description: labelled.error.length > 0 ? labelled.error : labelled.overridden ? linkNote.text : ""
            invalid: labelled.error.length > 0
            onTextEdited: holder.text = text
        }
        Text {
            objectName: labelled.name + "Error"
            Layout.fillWidth: true
            // Wraps to the field's width: its one-line width must not widen
            // the column, or the first frame lays it out past the card.
            Layout.preferredWidth: 0
            visible: labelled.error.length > 0
            text: labelled.error
            color: Theme.danger
            font.pixelSize: Theme.labelM
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        // An edit here does not change what is scanned while a link is loaded.
        Text {
            id: linkNote
            objectName: labelled.name + "LinkNote"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            visible: labelled.overridden
            text: qsTr("Scans use the pasted link's %1: %2").arg(labelled.label).arg(labelled.linkValue)
            color: Theme.caution
            font.pixelSize: Theme.labelM
            font.weight: Font.DemiBold
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The card's field look: mono text, page-background fill, hairline edge
    // turning teal while focused. Shows its holder's text.
    component CardField: TextField {
        id: field
        required property TextHolder holder
        property bool invalid: false
        text: holder.text
        color: Theme.primaryText
        placeholderTextColor: Theme.alpha(Theme.mutedText, Theme.alphaDense)
        selectionColor: Theme.alpha(Theme.accent, Theme.alphaMuted)
        selectedTextColor: Theme.primaryText
        font.family: Theme.monoFamily
        font.pixelSize: Theme.body
        padding: 14
        implicitHeight: 46
        Accessible.role: Accessible.EditableText

        cursorDelegate: Rectangle {
            width: 2
            color: Theme.accent
            visible: field.cursorVisible
        }
        background: Rectangle {
            radius: Theme.insetRadius
            color: Theme.alpha(Theme.background, Theme.alphaWell)
            border.width: 1
            border.color: field.invalid ? Theme.danger
                          : field.activeFocus ? Theme.alpha(Theme.accent, Theme.alphaDense) : Theme.alpha(Theme.glassEdge, Theme.alphaEdge)
        }
    }
}
