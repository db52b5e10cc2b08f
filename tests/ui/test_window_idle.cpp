// Frames the real window draws, counted at frameSwapped: none at rest when
// nothing moves, and never more than the cap allows, at rest or scanning, at
// the richest preset (whose dock blur reads a layer of the page).
// Bounds are upper bounds only: a slow machine draws fewer frames, never more.

#include "scripted_window.h"

#include "ui/frame_pacer.h"
#include "ui/ui_setup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

class TestWindowIdle : public QObject
{
    Q_OBJECT

    ScriptedWindow m_scripted;
    Fixture &m_fixture = m_scripted.fixture;
    QQuickWindow *m_window = nullptr;
    int m_frames = 0;

    int framesDuring(int ms)
    {
        m_frames = 0;
        QTest::qWait(ms);
        return m_frames;
    }

    // Waits until a quiet spell with no frame: the first frames and any
    // entrance end sooner or later, sooner on a quiet machine.
    bool cameToRest()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            if (framesDuring(300) == 0)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        FramePacer::instance().install(); // as the program does before its window
        setUpUi();
        QList<ScriptedScan::Step> steps;
        for (int i = 1; i <= 254; ++i)
            steps.append({QStringLiteral("127.0.0.%1").arg(i), i % 3 == 0, 10 + i, 40});
        AppController &c = m_scripted.make(steps);
        c.appearance()->applyPreset(QStringLiteral("performance"));
        QVERIFY(m_scripted.show());
        m_window = m_scripted.window;
        connect(m_window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::DirectConnection);
    }

    void cleanupTestCase() { FramePacer::instance().setCap(0); }

    // Nothing moves at the cheapest preset: the window must come to rest.
    void restingWindowDrawsNothing()
    {
        QVERIFY2(cameToRest(), "the window kept drawing for 15 s");
        QCOMPARE(framesDuring(1000), 0);
    }

    void capHoldsAtTheRichestPreset_data()
    {
        QTest::addColumn<bool>("scanning");
        QTest::newRow("at rest") << false;
        QTest::newRow("scanning") << true;
    }

    void capHoldsAtTheRichestPreset()
    {
        QFETCH(bool, scanning);
        AppController &c = *m_fixture.controller;
        c.appearance()->applyPreset(QStringLiteral("original"));
        FramePacer::instance().setCap(30);
        if (scanning)
            c.session()->toggleScan();
        QTest::qWait(500);
        const int frames = framesDuring(2000);
        if (scanning && c.session()->status() == ScanSession::ScanStatus::Scanning)
            c.session()->toggleScan();
        QVERIFY2(frames <= 2 * 31, qPrintable(QStringLiteral("%1 frames in 2 s under a cap of 30").arg(frames)));
    }
};

QTEST_MAIN(TestWindowIdle)
#include "test_window_idle.moc"
