// Render tests of the design kit under Xvfb: grab what the items draw and
// check what would show a fault. Every control is also saved as a PNG, in its
// rich and cheap form, under $MOSSWICK_ARTIFACTS/ui for review.

#include "app/controller.h"
#include "app/system_clipboard.h"
#include "frame_wait.h"
#include "qml_scene.h"
#include "ui/aurora_math.h"
#include "ui/ui_setup.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

// Renders the design-kit controls in small QML scenes, then checks grabbed pixels, properties,
// mouse clicks and animation clocks. init clears the collected warnings and cleanup fails the test
// if any warning, critical or fatal message was logged, so a broken binding fails the test that
// caused it. scene.load takes a QML snippet and returns its root item, or null with the reason in
// errors(). waitForFrames lets animations advance by counting drawn frames rather than sleeping.
// The plugin import makes the kit's QML types available to those snippets.
Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

// The window colour of the backdrop and root window; many pixel checks compare against it.
constexpr QRgb background = 0xFF06081A;
constexpr QRgb indigo = 0xFF818CF8;

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info messages are only echoed to stderr; every higher level is also kept for
    // cleanup to report.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
    fprintf(stderr, "%s\n", qPrintable(message));
}

void saveArtifact(const QString &name, const QImage &image)
{
    QString root = qEnvironmentVariable("MOSSWICK_ARTIFACTS");
    // An unset or empty variable falls back to a folder under the system temp directory.
    if (root.isEmpty())
        root = QDir::temp().filePath(QStringLiteral("mosswick-artifacts"));
    QDir dir(root);
    dir.mkpath(QStringLiteral("ui"));
    // A failed QVERIFY here returns only from this helper, but it still marks the current test as
    // failed.
    QVERIFY(image.save(dir.filePath(QStringLiteral("ui/%1.png").arg(name))));
}

bool near(QRgb a, QRgb b, int tolerance)
{
    // Each colour channel must lie within the tolerance and alpha is ignored, so near(0xFF818CF8,
    // 0xFF828CF8, 1) holds.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The controls take the effect switches from their users; a scene sets them on
// every control that has them.
void setEverywhere(QObject *root, const char *name, bool value)
{
    QList<QObject *> objects = root->findChildren<QObject *>();
    // findChildren does not include the root itself, so it is added first.
    objects.prepend(root);
    for (QObject *object : std::as_const(objects))
        if (object->metaObject()->indexOfProperty(name) >= 0)
            object->setProperty(name, value);
}

QString hex(QRgb c)
{
    return QString::number(c, 16);
}

// Point on the ring circle, `turn` of a full turn clockwise from twelve o'clock.
QPoint ringPoint(double turn, double size = 176)
{
    // The ring is designed at 120 units with a radius of 52. At 176 px the scale is about 1.467
    // and the radius about 76.3 px, so turn 0.25 maps to (164, 88).
    const double s = size / 120;
    const double a = 2 * M_PI * turn - M_PI / 2;
    return QPointF(size / 2 + 52 * s * std::cos(a), size / 2 + 52 * s * std::sin(a)).toPoint();
}

// Brightness above the background, weighted centre over the image.
QPointF glowCentroid(const QImage &image)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The weight is the pixel's channel sum minus the background's channel sum. Pixels at
            // or below the background contribute nothing.
            const double w = qRed(p) + qGreen(p) + qBlue(p) - (qRed(background) + qGreen(background) + qBlue(background));
            if (w > 0) {
                sum += w;
                sx += w * x;
                sy += w * y;
            }
        }
    // An image with nothing brighter than the background returns (0, 0).
    return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF();
}

// The first item of the given C++ class in the tree below `root`.
QQuickItem *findItem(QQuickItem *root, const char *className)
{
    // The search is depth-first in child order. inherits matches the meta-object class name, so
    // callers must pass the namespaced name.
    for (QQuickItem *child : root->childItems()) {
        if (child->inherits(className))
            return child;
        if (QQuickItem *found = findItem(child, className))
            return found;
    }
    return nullptr;
}

} // namespace

class TestUiRender : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backdropWithoutWashesOrDiscsIsPlain();
    void halfResolutionDiscsMatchFullResolution();
    void backdropModes();
    void ringAtZeroIsTrackOnly();
    void ringAboveOneIsFullCircle_data();
    void ringAboveOneIsFullCircle();
    void flatRingUsesRampColour_data();
    void flatRingUsesRampColour();
    void ringRetargetsFromShownValue();
    void ipTextPieces_data();
    void ipTextPieces();
    void disabledTintButtonIsDimmedAndInert();
    void segmentedReportsTapOnSelectedOption();
    void segmentedThumbSlidesOnlyOnIndexChange();
    void switchWaitsForItsCaller();
    void shadowsFollowTheRichShadowsSwitch();
    void flowingButtonReturnsToRestAtOnce();
    void backdropClockPausesAndResumes();
    void gallery_data();
    void gallery();
    void rootWindowAppliesTheLook();
};

void TestUiRender::init()
{
    g_warnings.clear();
}

void TestUiRender::cleanup()
{
    // Runs after every test function and every data row; it fails with all collected messages, one
    // per line.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

void TestUiRender::backdropWithoutWashesOrDiscsIsPlain()
{
    QmlScene scene({320, 240});
    QVERIFY2(scene.load("AuroraBackdrop { width: 320; height: 240; washes: false; blobs: false }"),
             qPrintable(scene.errors()));
    const QImage image = scene.grab();
    // Every pixel must equal the background exactly, with no tolerance.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixel(x, y) == background,
                     qPrintable(QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(hex(image.pixel(x, y)))));
}

void TestUiRender::halfResolutionDiscsMatchFullResolution()
{
    // Odd on both axes: the half-size surface must not round the scene up.
    const QSize size(481, 641);
    QImage images[2];
    // Each pass builds a fresh scene; the bool indexes the image, so images[1] holds the
    // half-resolution render.
    for (bool halfRes : {false, true}) {
        QmlScene scene(size);
        QQuickItem *backdrop = scene.load(QStringLiteral("AuroraBackdrop { width: 481; height: 641; washes: false;"
                                                         " animated: false; halfRes: %1 }")
                                              .arg(halfRes ? "true" : "false")
                                              .toUtf8());
        QVERIFY2(backdrop, qPrintable(scene.errors()));
        images[halfRes] = scene.grab();
        if (halfRes) {
            QQuickItem *discs = findItem(backdrop, "mosswick::BlobPainter");
            QVERIFY(discs);
            // The half-resolution painter must still report the full scene size, and its width
            // times its scale must give back exactly 481, not 482.
            QCOMPARE(discs->property("sceneSize").toSizeF(), QSizeF(size));
            QCOMPARE(discs->width() * discs->scale(), double(size.width()));
        }
    }
    saveArtifact(QStringLiteral("discs_full_res"), images[0]);
    saveArtifact(QStringLiteral("discs_half_res"), images[1]);

    // Only disc centres inside the scene are sampled. Each centre must match within 3 per channel
    // between the two renders.
    for (int i = 0; i < blobCount; ++i) {
        const QPoint centre = blobGeometry(i, size, 0).centre.toPoint();
        if (!QRect(QPoint(0, 0), size).contains(centre))
            continue;
        QVERIFY2(near(images[0].pixel(centre), images[1].pixel(centre), 3),
                 qPrintable(QStringLiteral("disc %1: %2 vs %3")
                                .arg(i)
                                .arg(hex(images[0].pixel(centre)), hex(images[1].pixel(centre)))));
        // The disc really is there: brighter than the plain background.
        QVERIFY(!near(images[1].pixel(centre), background, 20));
    }
    const QPointF full = glowCentroid(images[0]);
    const QPointF half = glowCentroid(images[1]);
    // The brightness centroids must agree within 2 px, so the glow as a whole has not shifted.
    QVERIFY2((full - half).manhattanLength() < 2,
             qPrintable(QStringLiteral("centroid %1,%2 vs %3,%4").arg(full.x()).arg(full.y()).arg(half.x()).arg(half.y())));
}

void TestUiRender::backdropModes()
{
    const QSize size(420, 760);
    const QList<QPair<QString, QByteArray>> modes = {
        {QStringLiteral("AuroraBackdrop_rich"), "animated: true"},
        {QStringLiteral("AuroraBackdrop_half_res"), "halfRes: true"},
        {QStringLiteral("AuroraBackdrop_no_discs"), "blobs: false"},
        {QStringLiteral("AuroraBackdrop_no_washes"), "washes: false"},
        {QStringLiteral("AuroraBackdrop_cheap"), "blobs: false; washes: false; animated: false"},
    };
    QImage plain;
    for (const auto &[name, props] : modes) {
        QmlScene scene(size);
        QVERIFY2(scene.load("AuroraBackdrop { width: 420; height: 760; " + props + " }"), qPrintable(scene.errors()));
        const QImage image = scene.grab();
        saveArtifact(name, image);
        // The no_discs mode is kept because its washes are still on, and the check below reads it.
        if (name.endsWith(QLatin1String("no_discs")))
            plain = image;
    }
    // Washes alone still tint the edges: the top centre carries indigo.
    const QRgb top = plain.pixel(size.width() / 2, 2);
    QVERIFY2(qBlue(top) > qBlue(background) + 20, qPrintable(hex(top)));
}

void TestUiRender::ringAtZeroIsTrackOnly()
{
    QmlScene ring({176, 176});
    QVERIFY2(ring.load("ScanRing { progress: 0 }"), qPrintable(ring.errors()));
    // The window colour is set after loading so both scenes clear to the same background before
    // they are compared.
    ring.window().setColor(QColor::fromRgba(background));
    QmlScene track({176, 176});
    QVERIFY2(track.load("RingPainter { width: 176; height: 176; progress: 1; parts: RingPainter.Track }"),
             qPrintable(track.errors()));
    track.window().setColor(QColor::fromRgba(background));

    const QImage a = ring.grab();
    const QImage b = track.grab();
    // The images must match pixel for pixel: a ring at progress 0 shows only the track.
    QCOMPARE(a, b);
    // The quarter-turn point must differ from the background, which shows the track was actually
    // drawn.
    QVERIFY(a.pixel(ringPoint(0.25)) != background);
}

void TestUiRender::ringAboveOneIsFullCircle_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::newRow("blurred halo") << QByteArray("glow: true; glowBlur: true");
    QTest::newRow("stepped halo") << QByteArray("glow: true; glowBlur: false");
    QTest::newRow("flat") << QByteArray("glow: false");
}

void TestUiRender::ringAboveOneIsFullCircle()
{
    QFETCH(QByteArray, flags);
    QmlScene scene({176, 176}, QColor::fromRgba(background));
    QQuickItem *ring = scene.load("ScanRing { progress: 1.5; " + flags + " }");
    QVERIFY2(ring, qPrintable(scene.errors()));
    // QTRY_COMPARE waits for the animated shownProgress to settle, and it must stop at 1.0 even
    // though progress is 1.5.
    QTRY_COMPARE(ring->property("shownProgress").toDouble(), 1.0);
    const QImage image = scene.grab();
    // 120 samples, one every 3 degrees, must all be bright, so no halo mode leaves a gap anywhere
    // on the circle.
    for (int i = 0; i < 120; ++i) {
        const QRgb p = image.pixel(ringPoint(i / 120.0));
        QVERIFY2(std::max({qRed(p), qGreen(p), qBlue(p)}) > 120,
                 qPrintable(QStringLiteral("step %1 is %2").arg(i).arg(hex(p))));
    }
}

void TestUiRender::flatRingUsesRampColour_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("0.42 indigo") << 0.42 << indigo;
    QTest::newRow("0.8 pink") << 0.8 << QRgb(0xFFF472B6);
    QTest::newRow("1 amber") << 1.0 << QRgb(0xFFFBBF77);
}

void TestUiRender::flatRingUsesRampColour()
{
    QFETCH(double, progress);
    QFETCH(QRgb, expected);
    QmlScene scene({176, 176}, QColor::fromRgba(background));
    QQuickItem *ring = scene.load(QStringLiteral("ScanRing { glow: false; progress: %1 }").arg(progress).toUtf8());
    QVERIFY2(ring, qPrintable(scene.errors()));
    QTRY_COMPARE(ring->property("shownProgress").toDouble(), progress);
    const QImage image = scene.grab();
    // The arc is sampled at half of the progress and the head at the progress itself, for example
    // 0.21 and 0.42 of a turn. A tolerance of 1 expects the plain ramp colour with no glow mixed
    // in.
    const QRgb arc = image.pixel(ringPoint(progress / 2));
    const QRgb head = image.pixel(ringPoint(progress));
    QVERIFY2(near(arc, expected, 1), qPrintable(hex(arc)));
    QVERIFY2(near(head, expected, 1), qPrintable(hex(head)));
    if (progress < 1) {
        // Beyond the head the track shows again.
        const QRgb after = image.pixel(ringPoint((progress + 1) / 2));
        QVERIFY2(near(after, background, 40), qPrintable(hex(after)));
    }
}

void TestUiRender::ringRetargetsFromShownValue()
{
    QmlScene scene({176, 176});
    QQuickItem *ring = scene.load("ScanRing { progress: 0.8 }");
    QVERIFY2(ring, qPrintable(scene.errors()));
    QTRY_VERIFY(ring->property("shownProgress").toDouble() > 0.3);
    const double shown = ring->property("shownProgress").toDouble();
    QVERIFY(shown < 0.8);
    ring->setProperty("progress", 0.2);
    // No jump: the new animation starts where the old one was.
    QVERIFY(qAbs(ring->property("shownProgress").toDouble() - shown) < 0.05);
    QTRY_COMPARE(ring->property("shownProgress").toDouble(), 0.2);
}

void TestUiRender::ipTextPieces_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("four parts") << QStringLiteral("104.16.3.7") << QStringList{"104", "16", "3", "7"};
    QTest::newRow("no dots") << QStringLiteral("edge") << QStringList{"edge"};
    QTest::newRow("empty piece keeps its dot") << QStringLiteral("1..2") << QStringList{"1", "", "2"};
}

void TestUiRender::ipTextPieces()
{
    QFETCH(QString, address);
    QFETCH(QStringList, pieces);
    QmlScene scene({200, 40}, QColor::fromRgba(background));
    QQuickItem *text = scene.load(QStringLiteral("IpText { address: \"%1\" }").arg(address).toUtf8());
    QVERIFY2(text, qPrintable(scene.errors()));

    QStringList shownPieces;
    int dots = 0;
    // A dot is expected in 0x7E8DB0 at 70 % alpha, while a piece is expected in opaque 0xF2F6FF.
    const QColor dimmed = QColor::fromRgbF(0x7E / 255.0, 0x8D / 255.0, 0xB0 / 255.0, 0.7);
    for (QQuickItem *child : text->childItems()) {
        const QString kind = child->objectName();
        if (kind == QLatin1String("piece")) {
            shownPieces << child->property("text").toString();
            QCOMPARE(child->property("color").value<QColor>(), QColor(0xF2, 0xF6, 0xFF));
        } else if (kind == QLatin1String("dot")) {
            ++dots;
            QCOMPARE(child->property("color").value<QColor>().rgba(), dimmed.rgba());
        }
    }
    QCOMPARE(shownPieces, pieces);
    // One dot sits between each pair of pieces. "1..2" gives three pieces, the middle one empty,
    // and two dots.
    QCOMPARE(dots, int(pieces.size()) - 1);
    // Only the four-part row is saved as an image.
    if (QTest::currentDataTag() == QLatin1String("four parts"))
        saveArtifact(QStringLiteral("IpText"), scene.grab());
}

void TestUiRender::disabledTintButtonIsDimmedAndInert()
{
    QmlScene scene({240, 140}, QColor::fromRgba(background));
    QQuickItem *root = scene.load(R"(
        Column {
            property int taps: 0
            width: 240
            spacing: 10
            TintButton { objectName: "inert"; width: 240; label: "Copy top 5"; enabled: false; onClicked: parent.taps++ }
            TintButton { objectName: "live"; width: 240; label: "Copy top 5"; onClicked: parent.taps++ }
        })");
    QVERIFY2(root, qPrintable(scene.errors()));
    auto *inert = root->findChild<QQuickItem *>(QStringLiteral("inert"));
    auto *live = root->findChild<QQuickItem *>(QStringLiteral("live"));
    QVERIFY(inert && live);
    // A disabled button is expected at 0.4 opacity.
    QCOMPARE(inert->opacity(), 0.4);
    QCOMPARE(live->opacity(), 1.0);

    // Clicks need window coordinates, so each button's centre is mapped to the scene.
    const auto centreOf = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(inert));
    QCOMPARE(root->property("taps").toInt(), 0);
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, centreOf(live));
    QCOMPARE(root->property("taps").toInt(), 1);

    // Drawn dimmer: the disabled label is darker than the enabled one.
    const QImage image = scene.grab();
    // Finds the brightest grey level inside the item's rectangle on the grabbed image.
    const auto brightest = [&image](QQuickItem *item) {
        const QRect r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
        int best = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        return best;
    };
    // The disabled label must reach less than 60 % of the enabled label's brightness.
    QVERIFY(brightest(inert) < 0.6 * brightest(live));
}

void TestUiRender::segmentedReportsTapOnSelectedOption()
{
    QmlScene scene({308, 48}, QColor::fromRgba(background));
    QQuickItem *segmented = scene.load(R"(
        Segmented {
            property var reported: []
            width: 308
            options: ["Max", "60", "30"]
            selectedIndex: 1
            onActivated: (i) => reported = reported.concat([i])
        })");
    QVERIFY2(segmented, qPrintable(scene.errors()));
    auto *thumb = segmented->findChild<QQuickItem *>(QStringLiteral("thumb"));
    QVERIFY(thumb);
    // A 308 track has a 300 inner width, so each of the three slots is 100 wide and index 1 starts
    // at 4 + 100 = 104.
    QCOMPARE(thumb->x(), 104.0);
    QCOMPARE(thumb->width(), 100.0);

    // These are the centres of options 1 and 2. Tapping the already selected option still reports
    // it, and the control does not change selectedIndex itself.
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(154, 24));
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(254, 24));
    QCOMPARE(segmented->property("reported").toList(), QVariantList({1, 2}));
    // The caller did not rebuild it, so the thumb stays.
    QCOMPARE(thumb->x(), 104.0);
}

void TestUiRender::segmentedThumbSlidesOnlyOnIndexChange()
{
    // The window is 408 wide so the track still fits after it is widened below.
    QmlScene scene({408, 48}, QColor::fromRgba(background));
    QQuickItem *segmented = scene.load("Segmented { width: 308; options: ['Max', '60', '30']; selectedIndex: 1 }");
    QVERIFY2(segmented, qPrintable(scene.errors()));
    auto *thumb = segmented->findChild<QQuickItem *>(QStringLiteral("thumb"));
    QVERIFY(thumb);

    // A wider track (a layout giving its width) moves the thumb at once.
    segmented->setWidth(408);
    // After a width change the thumb jumps without animating: slots become 400 / 3, about 133.3
    // wide, and index 1 starts at about 137.3.
    QCOMPARE(thumb->x(), 4 + 400.0 / 3);
    QCOMPARE(thumb->width(), 400.0 / 3);

    // A new index slides it; a second change mid-slide continues from there.
    segmented->setProperty("selectedIndex", 2);
    // Right after the index change the thumb has not moved yet. It then slides until it is more
    // than 1.2 slots in.
    QCOMPARE(thumb->x(), 4 + 400.0 / 3);
    QTRY_VERIFY(thumb->x() > 4 + 1.2 * 400 / 3);
    const double midway = thumb->x();
    segmented->setProperty("selectedIndex", 0);
    // Reversing mid-slide keeps the thumb within 1 px of where it was, with no jump.
    QVERIFY(qAbs(thumb->x() - midway) < 1);
    QTRY_COMPARE(thumb->x(), 4.0);
}

void TestUiRender::switchWaitsForItsCaller()
{
    QmlScene scene({44, 24}, QColor::fromRgba(background));
    QQuickItem *control = scene.load(R"(
        AppSwitch {
            property var reported: []
            value: true
            onToggled: (v) => reported = reported.concat([v])
        })");
    QVERIFY2(control, qPrintable(scene.errors()));
    auto *knob = control->findChild<QQuickItem *>(QStringLiteral("knob"));
    QVERIFY(knob);
    QCOMPARE(knob->x(), 23.0);
    // The click lands inside the 44 x 24 track, and toggled reports the requested value false.
    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(22, 12));
    QCOMPARE(control->property("reported").toList(), QVariantList({false}));
    QVERIFY(waitForFrames(&scene.window(), 3)); // a knob that had set off would have moved by now
    QCOMPARE(control->property("value").toBool(), true);
    // value and the knob both stay unchanged, because the switch moves only when its caller sets
    // value.
    QCOMPARE(knob->x(), 23.0);
}

void TestUiRender::shadowsFollowTheRichShadowsSwitch()
{
    QmlScene scene({400, 200}, QColor::fromRgba(background));
    QQuickItem *root = scene.load(R"(
        Column {
            GlassCard { width: 300; height: 80 }
            Segmented { width: 300; options: ["Max", "60", "30"]; selectedIndex: 0 }
        })");
    QVERIFY2(root, qPrintable(scene.errors()));
    const auto blurs = [root] {
        QList<double> values;
        for (QObject *shadow : root->findChildren<QObject *>())
            if (shadow->inherits("mosswick::BoxShadow"))
                values << shadow->property("blur").toDouble();
        return values;
    };
    // Two BoxShadows are expected in tree order, the card's first and the segmented control's
    // second.
    QCOMPARE(blurs(), QList<double>({44, 18}));
    setEverywhere(root, "richShadows", false);
    QCOMPARE(blurs(), QList<double>({20, 10}));
    setEverywhere(root, "richShadows", true);
    QCOMPARE(blurs(), QList<double>({44, 18}));
}

void TestUiRender::flowingButtonReturnsToRestAtOnce()
{
    QmlScene scene({320, 58});
    QQuickItem *button = scene.load("GradientButton { width: 320; label: 'Stop'; flowing: true }");
    QVERIFY2(button, qPrintable(scene.errors()));
    // The clock starts at 0 (gradient one width to the left) and moves on.
    QTRY_VERIFY(button->property("flowPhase").toDouble() > 0.02);
    QVERIFY(button->property("shift").toDouble() > -1.0 && button->property("shift").toDouble() < 0.0);
    QCOMPARE(button->property("accent").value<QColor>().rgba(), QRgb(0xFFF2778C));

    button->setProperty("flowing", false);
    // Stopping snaps shift to 0 and switches the accent at once, with no easing.
    QCOMPARE(button->property("shift").toDouble(), 0.0);
    QCOMPARE(button->property("accent").value<QColor>().rgba(), QRgb(0xFFF472B6));
    const double stoppedAt = button->property("flowPhase").toDouble();
    QVERIFY(waitForFrames(&scene.window(), 3));
    // flowPhase stays frozen across three drawn frames while stopped.
    QCOMPARE(button->property("flowPhase").toDouble(), stoppedAt);

    button->setProperty("flowing", true);
    // Resumed from where it stopped, not restarted from 0.
    QCOMPARE(button->property("flowPhase").toDouble(), stoppedAt);
    QTRY_VERIFY(button->property("flowPhase").toDouble() > stoppedAt);
    QVERIFY(button->property("flowPhase").toDouble() < stoppedAt + 0.1);
}

void TestUiRender::backdropClockPausesAndResumes()
{
    QmlScene scene({200, 200});
    QQuickItem *backdrop = scene.load("AuroraBackdrop { width: 200; height: 200 }");
    QVERIFY2(backdrop, qPrintable(scene.errors()));
    QTRY_VERIFY(backdrop->property("time").toDouble() > 0);

    backdrop->setProperty("animated", false);
    // While paused, time reads 0, but clockValue keeps its last value.
    QCOMPARE(backdrop->property("time").toDouble(), 0.0);
    const double stoppedAt = backdrop->property("clockValue").toDouble();
    QVERIFY(waitForFrames(&scene.window(), 3));
    QCOMPARE(backdrop->property("clockValue").toDouble(), stoppedAt);

    backdrop->setProperty("animated", true);
    // Resumed from where it stopped, not restarted from 0.
    QCOMPARE(backdrop->property("clockValue").toDouble(), stoppedAt);
    QTRY_VERIFY(backdrop->property("clockValue").toDouble() > stoppedAt);
    // The bound reads clockValue times 290, rounded down to a 1/30 step. For example, stoppedAt
    // 0.01 gives floor(87) / 30 = 2.9.
    QVERIFY(backdrop->property("time").toDouble() >= std::floor(stoppedAt * 290 * 30) / 30);
}

void TestUiRender::gallery_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("rich");
    QTest::addColumn<QByteArray>("cheap");
    QTest::addColumn<int>("settleMs");

    // Wraps a snippet in a background-coloured rectangle with 40 px on every side, so the cropped
    // image includes the shadows.
    const auto padded = [](const QByteArray &item) {
        return "Rectangle { color: '#06081a'; width: childrenRect.width + 80; height: childrenRect.height + 80\n"
               "Item { x: 40; y: 40; width: childrenRect.width; height: childrenRect.height\n"
               + item + "\n} }";
    };
    const QByteArray card = "GlassCard { width: 320; height: 150\n"
                            "  Column { spacing: 10\n"
                            "    SectionLabel { label: 'Fastest' }\n"
                            "    IpText { address: '104.16.3.7' }\n"
                            "    Row { spacing: 8; LatencyChip { delayMs: 87 } Pill { text: 'Group 2'; tint: Theme.accentAlt } }\n"
                            "  } }";
    // settleMs is 0 for still controls. Animated rows wait longer, for example 500 ms gives 500 /
    // 16 + 1 = 32 frames.
    QTest::newRow("GlassCard") << QSize(400, 250) << padded(card) << padded(card) << 0;
    const QByteArray best = "Item { width: 320; height: 150\n  GlassCard { anchors.fill: parent }\n"
                            "  GradientBorder { anchors.fill: parent } }";
    QTest::newRow("GradientBorder") << QSize(400, 250) << padded(best) << padded(best) << 0;
    const QByteArray labels = "Column { spacing: 12\n"
                              "  SectionLabel { label: 'Generated configs' }\n"
                              "  Row { spacing: 8\n"
                              "    Pill { text: 'Scanning 128'; tint: Theme.accent }\n"
                              "    Pill { text: '254'; tint: Theme.caution; mono: true } }\n"
                              "  Row { spacing: 8\n"
                              "    LatencyChip { delayMs: 119 } LatencyChip { delayMs: 120 }\n"
                              "    LatencyChip { delayMs: 300 } LatencyChip { delayMs: 601 } }\n"
                              "  IpText { address: '172.64.155.249' } }";
    QTest::newRow("Labels_Pills_LatencyChips") << QSize(400, 200) << padded(labels) << padded(labels) << 0;
    const QByteArray buttons = "Column { spacing: 12; width: 300\n"
                               "  TintButton { width: 300; height: 54; radius: 19; label: 'Copy top 5'; enabled: false }\n"
                               "  TintButton { width: 300; height: 54; radius: 19; label: 'Copy top 5'; enabled: false }\n"
                               "  TintButton { width: 300; label: 'Test these'; tint: Theme.action }\n"
                               "  Row { spacing: 10\n"
                               "    ChipButton { label: 'Paste' }\n"
                               "    IconTap { iconName: 'gear'; tooltip: 'Appearance settings' }\n"
                               "    IconTap { iconName: 'close'; tooltip: 'Close app' }\n"
                               "    IconTap { iconName: 'back'; tooltip: 'Back' }\n"
                               "    IconTap { iconName: 'copy' } } }";
    QTest::newRow("TintButton_ChipButton_IconTap") << QSize(380, 340) << padded(buttons) << padded(buttons) << 0;
    const QByteArray icons = "Grid { columns: 6; spacing: 14\n"
                             "  Repeater { model: ['close','copy','check','expand','add','play','stop','gear','back','check_circle','circle']\n"
                             "    Icon { required property string modelData; name: modelData; size: 32; color: Theme.secondaryText } } }";
    QTest::newRow("Icons") << QSize(360, 160) << padded(icons) << padded(icons) << 0;
    const QByteArray switches = "Row { spacing: 16\n"
                                "  AppSwitch { value: true } AppSwitch { value: false }\n"
                                "  PulsingDot { anchors.verticalCenter: parent.verticalCenter } }";
    QTest::newRow("AppSwitch_PulsingDot") << QSize(220, 110) << padded(switches) << padded(switches) << 500;
    const QByteArray segmented = "Column { spacing: 12\n"
                                 "  Segmented { width: 300; options: ['Max', '60', '30']; selectedIndex: 1 }\n"
                                 "  Segmented { width: 300; options: ['Top N', 'Best for all', 'Custom']; selectedIndex: 0 } }";
    QTest::newRow("Segmented") << QSize(380, 200) << padded(segmented) << padded(segmented) << 0;
    const QByteArray field = "Column { spacing: 12; width: 300\n"
                             "  AppTextField { width: 300; placeholderText: 'vless://…' }\n"
                             "  AppTextField { width: 300; text: 'edge.example.test'; focus: true } }";
    QTest::newRow("AppTextField") << QSize(380, 180) << padded(field) << padded(field) << 0;
    const auto gradientButtons = [](bool flowing) {
        return QByteArray("Column { spacing: 24; width: 320\n"
                          "  GradientButton { width: 320; label: '")
               + (flowing ? "Stop" : "Start scan") + "'; iconName: '" + (flowing ? "stop" : "play")
               + "'; flowing: " + (flowing ? "true" : "false")
               + " }\n"
                 "  GradientButton { width: 320; height: 54; radius: 19; fontSize: 15; label: 'Build configs'; iconName: 'add' }\n"
                 "  GradientButton { width: 320; label: 'Generate & copy' } }";
    };
    // The rich variant shows a flowing Stop button and the cheap variant shows an idle Start
    // button.
    QTest::newRow("GradientButton") << QSize(400, 330) << padded(gradientButtons(true))
                                    << padded(gradientButtons(false)) << 1200;
    const auto ring = [](const QByteArray &flags) {
        return "Row { spacing: 16\n"
               "  ScanRing { progress: 0; " + flags + " }\n"
               "  ScanRing { progress: 0.42; " + flags + "\n"
               "    Column { Text { anchors.horizontalCenter: parent.horizontalCenter; text: '107'; color: Theme.primaryText; font.family: Theme.monoFamily; font.pixelSize: 30; font.weight: Font.ExtraBold }\n"
               "             Text { text: 'of 254'; color: Theme.mutedText; font.pixelSize: 12 } } }\n"
               "  ScanRing { progress: 0.8; " + flags + " }\n"
               "  ScanRing { progress: 1; " + flags + " } }";
    };
    // The rich variant draws a blurred halo and the cheap variant a stepped one.
    QTest::newRow("ScanRing") << QSize(850, 260) << padded(ring("glow: true; glowBlur: true"))
                              << padded(ring("glow: true; glowBlur: false")) << 800;
    QTest::newRow("ScanRing_flat") << QSize(850, 260) << padded(ring("glow: false"))
                                   << padded(ring("glow: false")) << 800;
    const QByteArray orbit = "Row { spacing: 16; OrbitArt { spinning: false } OrbitArt { size: 224; spin: 0.3; spinning: false } }";
    QTest::newRow("OrbitArt") << QSize(440, 310) << padded(orbit) << padded(orbit) << 0;
}

void TestUiRender::gallery()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, rich);
    QFETCH(QByteArray, cheap);
    QFETCH(int, settleMs);
    // Each row renders twice. The rich pass sets richShadows on and liteRows off, and the cheap
    // pass does the reverse.
    for (bool isRich : {true, false}) {
        QmlScene scene(size);
        QQuickItem *item = scene.load(isRich ? rich : cheap);
        QVERIFY2(item, qPrintable(scene.errors()));
        setEverywhere(item, "richShadows", isRich);
        setEverywhere(item, "liteRows", !isRich);
        // Drawn frames rather than a sleep: at most one frame per 16 ms.
        QVERIFY(waitForFrames(&scene.window(), settleMs / 16 + 1));
        // The image is cropped to the root item, because the window may be larger than what was
        // drawn.
        const QImage image = scene.grab().copy(0, 0, int(item->width()), int(item->height()));
        saveArtifact(QStringLiteral("%1_%2").arg(QString::fromLatin1(QTest::currentDataTag()),
                                                 isRich ? QStringLiteral("rich") : QStringLiteral("cheap")),
                     image);
    }
}

void TestUiRender::rootWindowAppliesTheLook()
{
    QTemporaryDir dir;
    RealProbeEngine probes;
    SystemClipboard clipboard;
    // Preferences go to a temporary folder that is removed when dir goes out of scope.
    AppController controller(probes, PrefsStore(dir.filePath(QStringLiteral("prefs.json"))), clipboard);
    QQmlApplicationEngine engine;
    // Returns the root window, or null when loading fails.
    QQuickWindow *window = loadScannerApp(engine, controller);
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Mosswick"));
    QCOMPARE(window->color().rgba(), background);
    QCOMPARE(window->property("font").value<QFont>().family(), QStringLiteral("Manrope"));
    // Embedded at build time, so the families exist without system fonts.
    QVERIFY(QFile::exists(QStringLiteral(":/mosswick/fonts/Manrope-ExtraBold.ttf")));
    QVERIFY(QFile::exists(QStringLiteral(":/mosswick/fonts/JetBrainsMono-Regular.ttf")));
    // The family must be registered with the font database, not just present as a resource.
    QVERIFY(QFontDatabase::hasFamily(QStringLiteral("JetBrains Mono")));
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // setUpUi needs the application object created above. The handler is installed afterwards, so
    // messages logged during setup are not collected.
    setUpUi();
    qInstallMessageHandler(collectWarnings);
    TestUiRender test;
    // argc and argv are passed on so QtTest command-line options, such as choosing functions,
    // still work.
    return QTest::qExec(&test, argc, argv);
}

#include "test_ui_render.moc"
