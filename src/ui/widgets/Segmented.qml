import QtQuick
import QtQuick.Controls
import Mosswick.Ui

// Segmented selector with a gradient thumb under the selected option. A tap
// (or Space/Enter on a focused option) reports the option's index through
// activated, also when it is already selected; the caller sets selectedIndex.
Rectangle {
    id: segmented

    required property var options
    required property int selectedIndex
    // Deep shadows, or light ones that are cheaper to draw.
    property bool richShadows: true
    signal activated(int index)

    // The thumb's position in options; it slides when the index changes, while
    // a resize or the first layout moves the thumb with the track at once.
    property real slide: selectedIndex
    Behavior on slide {
        EasedAnimation { duration: Theme.slideDuration }
    }
    readonly property rect thumbRect: Theme.segmentedThumb(width, height, options.length, slide)

    implicitWidth: 300
    implicitHeight: 48
    radius: Theme.panelRadius
    color: Theme.alpha(Theme.background, Theme.alphaWell)
    border.width: 1
    border.color: Theme.alpha(Theme.glassEdge, Theme.alphaEdge)

    Item {
        id: thumb
        objectName: "thumb"
        // The options' row runs right to left in a mirrored layout; so does the thumb.
        x: segmented.LayoutMirroring.enabled ? segmented.width - segmented.thumbRect.x - segmented.thumbRect.width
                                             : segmented.thumbRect.x
        y: segmented.thumbRect.y
        width: segmented.thumbRect.width
        height: segmented.thumbRect.height
        visible: segmented.options.length > 0

        BoxShadow {
            anchors.fill: parent
            radius: Theme.insetRadius
            color: Theme.alpha(Theme.accentAlt, Theme.alphaStrong)
            spread: -6
            offsetY: 6
            blur: segmented.richShadows ? 18 : 10
        }

        GradientRect {
            anchors.fill: parent
            radius: Theme.insetRadius
            colors: Theme.brandColors
            stops: Theme.thumbStops
            begin: Qt.point(-1.0, -0.35)
            end: Qt.point(1.0, 0.35)
        }
    }

    Row {
        x: 4
        y: 4
        Repeater {
            model: segmented.options
            KitButton {
                id: option
                required property int index
                required property string modelData
                objectName: "option" + index
                width: segmented.thumbRect.width
                height: segmented.thumbRect.height
                padding: 4
                label: modelData
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: index === segmented.selectedIndex
                onClicked: segmented.activated(index)

                background: RippleSurface {
                    control: option
                    radius: Theme.insetRadius
                }

                contentItem: Text {
                    text: option.modelData
                    color: option.index === segmented.selectedIndex ? Theme.darkText : Theme.secondaryText
                    font.family: Theme.sansFamily
                    font.pixelSize: Theme.body
                    font.weight: Font.ExtraBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
