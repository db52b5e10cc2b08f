pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mosswick.Ui

// The phone: while it serves, the same watcher and subscription server as
// `mosswick-scan serve` keep your phone's client supplied with clean
// addresses. Shows the subscription URL and its QR code, the addresses
// served, when they were last checked, and where it listens.
FocusScope {
    id: page

    required property PhonePanel phone

    signal backRequested()

    objectName: "phonePage"
    focus: true
    Keys.onEscapePressed: page.backRequested()
    Keys.onBackPressed: page.backRequested()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(560, page.width) - 2 * Theme.pageMargin
            x: (page.width - width) / 2
            y: 16
            spacing: Theme.spacingM

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXl
                IconTap {
                    objectName: "phoneBackButton"
                    iconName: "back"
                    tooltip: qsTr("Back")
                    focus: true
                    onClicked: page.backRequested()
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Phone")
                    color: Theme.primaryText
                    font.pixelSize: Theme.heading1
                    font.weight: Font.ExtraBold
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            Text {
                Layout.fillWidth: true
                text: qsTr("Add this URL to your phone's client (v2rayNG, Hiddify, NekoBox, Streisand, Shadowrocket) as a subscription. While this window is open, the addresses it serves are re-checked every 15 minutes and a failed one is replaced at once.")
                color: Theme.secondaryText
                font.pixelSize: Theme.labelM
                wrapMode: Text.Wrap
            }

            GlassCard {
                Layout.fillWidth: true
                implicitHeight: controls.implicitHeight + 2 * (inset + 1)
                ColumnLayout {
                    id: controls
                    width: parent.width
                    spacing: Theme.spacingM
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingM
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Reachable from the local network")
                            color: Theme.primaryText
                            font.pixelSize: Theme.labelL
                            font.weight: Font.Bold
                            wrapMode: Text.WordWrap
                        }
                        AppSwitch {
                            id: network
                            objectName: "phoneNetworkSwitch"
                            property bool wanted: false
                            label: qsTr("Reachable from the local network")
                            value: page.phone.running ? page.phone.onNetwork : wanted
                            enabled: !page.phone.running
                            onToggled: (on) => network.wanted = on
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: network.value
                        text: qsTr("Plain HTTP: anyone on that network who can watch it reads your links and your UUID. Use it only on a network you trust.")
                        color: Theme.caution
                        font.pixelSize: Theme.labelM
                        wrapMode: Text.Wrap
                    }
                    TintButton {
                        objectName: "phoneServeButton"
                        Layout.fillWidth: true
                        label: page.phone.running ? qsTr("Stop serving") : qsTr("Serve to my phone")
                        onClicked: page.phone.running ? page.phone.stop() : page.phone.start(network.wanted)
                    }
                    Text {
                        objectName: "phoneStatus"
                        Layout.fillWidth: true
                        text: page.phone.status
                        color: Theme.primaryText
                        font.pixelSize: Theme.labelL
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            GlassCard {
                Layout.fillWidth: true
                visible: page.phone.url !== "" && page.phone.running
                implicitHeight: served.implicitHeight + 2 * (inset + 1)
                ColumnLayout {
                    id: served
                    width: parent.width
                    spacing: Theme.spacingM
                    Text {
                        text: page.phone.onNetwork ? qsTr("Listening on the local network") : qsTr("Listening on this computer only")
                        color: page.phone.onNetwork ? Theme.caution : Theme.success
                        font.pixelSize: Theme.labelM
                        font.weight: Font.Bold
                    }
                    Image {
                        objectName: "phoneQr"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 264
                        Layout.preferredHeight: 264
                        source: page.phone.url === "" ? "" : "image://qr/" + encodeURIComponent(page.phone.url)
                        sourceSize: Qt.size(264, 264)
                        fillMode: Image.PreserveAspectFit
                        smooth: false
                        cache: false
                        Accessible.role: Accessible.Graphic
                        Accessible.name: qsTr("QR code of the subscription URL")
                    }
                    TextEdit {
                        objectName: "phoneUrl"
                        Layout.fillWidth: true
                        text: page.phone.url
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        color: Theme.primaryText
                        font.family: Theme.monoFamily
                        font.pixelSize: Theme.labelM
                        Accessible.name: qsTr("Subscription URL")
                    }
                    Text {
                        visible: page.phone.lastChecked !== ""
                        text: qsTr("Last checked at %1").arg(page.phone.lastChecked)
                        color: Theme.mutedText
                        font.pixelSize: Theme.labelM
                    }
                    Repeater {
                        model: page.phone.served
                        delegate: Text {
                            required property string modelData
                            required property int index
                            text: (index + 1) + ". " + modelData
                            color: Theme.primaryText
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.labelL
                        }
                    }
                }
            }
        }
    }
}
