// The real window's resident memory over repeated scans that each find a whole
// /24 clean, at the richest preset (row entrances, dock blur). Every scan
// replaces all 254 rows. Once warm (after the second scan) ten more scans stay
// within 10 MB of the warm level: rows, their scene-graph batches or their
// textures kept past a scan cost far more than that. The scans are scripted
// (no network) but every frame is drawn. Only the rows near the screen draw.

#include "frame_wait.h"
#include "resident_memory.h"
#include "scripted_window.h"
#include "window_screenshot.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <limits>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

class TestWindowMemory : public QObject
{
    Q_OBJECT

    ScriptedWindow m_scripted;
    int m_frames = 0;

    // One scan to its end; the rows it shows, or -1 if it never finished.
    int scanOnce()
    {
        AppController &c = *m_scripted.fixture.controller;
        c.session()->toggleScan();
        if (!QTest::qWaitFor([&] { return c.session()->status() == ScanSession::ScanStatus::Done; }, 240000))
            return -1;
        // The last entrances finish and their frames are drawn.
        const auto settled = [this] {
            const QList<QQuickItem *> items = m_scripted.window->contentItem()->findChildren<QQuickItem *>();
            return std::all_of(items.cbegin(), items.cend(), [](const QQuickItem *item) {
                const QVariant value = item->property("settled");
                return !value.isValid() || value.toBool();
            });
        };
        if (!QTest::qWaitFor(settled, 20000) || !waitForFrames(m_scripted.window, 2))
            return -1;
        auto *rows = m_scripted.window->findChild<QObject *>(QStringLiteral("rowRepeater"));
        return rows ? rows->property("count").toInt() : 0;
    }

private slots:
    void initTestCase()
    {
        setUpUi();
        QList<ScriptedScan::Step> steps;
        for (int i = 1; i <= 254; ++i)
            steps.append({QStringLiteral("127.0.0.%1").arg(i), true, 1 + (i * 37) % 600, 1});
        m_scripted.make(steps).appearance()->applyPreset(QStringLiteral("original"));
        QVERIFY(m_scripted.show());
        connect(m_scripted.window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; },
                Qt::DirectConnection);
    }

    void residentMemoryStaysFlatOverAllCleanScans()
    {
        constexpr int warmUp = 2;
        constexpr int scans = warmUp + 10;
        constexpr long boundKiB = 10 * 1024;
        long warmKiB = 0;
        for (int scan = 1; scan <= scans; ++scan) {
            m_frames = 0;
            QCOMPARE(scanOnce(), 254);
            // Growth comes from drawing the rows; a scan drawn in a few frames proves nothing.
            QVERIFY2(m_frames >= 20, qPrintable(QStringLiteral("scan %1 drew %2 frames").arg(scan).arg(m_frames)));
            const long rss = residentKiB();
            QVERIFY(rss > 0);
            qInfo("scan %d: %ld MiB resident, %d frames", scan, rss / 1024, m_frames);
            if (scan == warmUp)
                warmKiB = rss;
            if (scan > warmUp)
                QVERIFY2(rss - warmKiB <= boundKiB,
                         qPrintable(QStringLiteral("scan %1: %2 KiB above the warm level of %3 KiB")
                                        .arg(scan)
                                        .arg(rss - warmKiB)
                                        .arg(warmKiB)));
        }
    }

    // Of the 254 rows, those on screen draw and those far from it do not,
    // wherever the page is scrolled; every row keeps its place.
    void onlyRowsNearTheScreenDraw_data()
    {
        QTest::addColumn<double>("scrolledTo"); // share of the way down the page
        QTest::newRow("top") << 0.0;
        QTest::newRow("middle") << 0.5;
        QTest::newRow("bottom") << 1.0;
    }

    void onlyRowsNearTheScreenDraw()
    {
        QFETCH(double, scrolledTo);
        auto *scroller = m_scripted.window->findChild<QQuickItem *>(QStringLiteral("scroller"));
        auto *repeater = m_scripted.window->findChild<QQuickItem *>(QStringLiteral("rowRepeater"));
        QVERIFY(scroller && repeater);
        if (repeater->property("count").toInt() == 0)
            QCOMPARE(scanOnce(), 254);
        const int count = repeater->property("count").toInt();
        QCOMPARE(count, 254);
        const double range = scroller->property("contentHeight").toDouble() - scroller->height();
        QVERIFY(range > 0);
        scroller->setProperty("contentY", scrolledTo * range);
        QVERIFY(waitForFrames(m_scripted.window, 2));

        int drawn = 0;
        int onScreen = 0;
        const double windowHeight = m_scripted.window->height();
        double lastBottom = -std::numeric_limits<double>::infinity();
        for (int i = 1; i < count; ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            QVERIFY(row);
            const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            QVERIFY2(box.top() > lastBottom, "rows overlap or lost their place");
            lastBottom = box.bottom();
            const bool shown = row->property("shown").toBool();
            const bool visibleNow = box.bottom() > 0 && box.top() < windowHeight;
            if (visibleNow) {
                ++onScreen;
                QVERIFY2(shown, qPrintable(QStringLiteral("row %1 is on screen but draws nothing").arg(i + 1)));
            }
            drawn += shown ? 1 : 0;
            // Far from the screen (more than two windows away), a row draws nothing.
            if (box.bottom() < -2 * windowHeight || box.top() > 3 * windowHeight)
                QVERIFY2(!shown, qPrintable(QStringLiteral("row %1 draws far off screen").arg(i + 1)));
        }
        QVERIFY(onScreen > 0 || scrolledTo == 0.0);
        qInfo("%d rows on screen, %d drawn", onScreen, drawn);
        keepScreenshot(m_scripted.window, QStringLiteral("rows-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(drawn < count / 2);
    }
};

QTEST_MAIN(TestWindowMemory)
#include "test_window_memory.moc"
