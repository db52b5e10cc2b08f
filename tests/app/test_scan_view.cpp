// The scan panel's description, the main button and the status pill, by state.

#include "app/scan_view.h"

#include <QTest>

using namespace mosswick;
using S = ScanStatus;

// Registering the enum and the struct lets them serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(mosswick::ScanStatus)
Q_DECLARE_METATYPE(mosswick::GroupPass)

namespace {
// This is the idle line the panel holds before anything else has been said. In the rows below it
// stands for "no message", and the expected description differs from it.
const QString kReady = QStringLiteral("Ready — paste a VLESS config to begin.");
}

class TestScanView : public QObject
{
    Q_OBJECT

private slots:
    void description_data()
    {
        QTest::addColumn<S>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<GroupPass>("group");
        QTest::addColumn<QString>("expected");
        const QString refusal = QStringLiteral("Please paste a VLESS config above to load your server.");
        QTest::newRow("idle, nothing said") << S::Idle << kReady << GroupPass{} << "Paste a config, then start the scan";
        // When idle, a line other than the ready text becomes the description itself, so the
        // reason for a refused start reaches the user.
        QTest::newRow("idle, refused start") << S::Idle << refusal << GroupPass{} << refusal;
        QTest::newRow("scanning one server") << S::Scanning << kReady << GroupPass{}
                                             << "Testing each IP through a real tunnel…";
        // GroupPass{2, 3} is expected to read as "Server 2 of 3". An empty GroupPass gives the
        // single-server text.
        QTest::newRow("scanning groups") << S::Scanning << kReady << GroupPass{2, 3}
                                         << "Server 2 of 3 — testing each IP through a real tunnel…";
        // A refusal from done or stopped leaves those states' lines.
        QTest::newRow("done") << S::Done << refusal << GroupPass{} << "Tap any IP to copy it";
        QTest::newRow("stopped") << S::Stopped << refusal << GroupPass{} << "Stopped — tap resume to continue";
    }
    void description()
    {
        QFETCH(S, status);
        QFETCH(QString, line);
        QFETCH(GroupPass, group);
        QFETCH(QString, expected);
        QCOMPARE(scanDescription(status, line, group), expected);
    }

    void mainButton_data()
    {
        QTest::addColumn<S>("status");
        QTest::addColumn<int>("scanned");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        // The face depends on both state and count. Stopped with 1 scanned offers to resume, while
        // stopped with 0 falls back to "Start scan", as idle does.
        QTest::newRow("first start") << S::Idle << 0 << "Start scan" << "play";
        QTest::newRow("scanning") << S::Scanning << 12 << "Stop" << "stop";
        QTest::newRow("done") << S::Done << 254 << "Scan again" << "play";
        QTest::newRow("stopped midway") << S::Stopped << 1 << "Resume scan" << "play";
        QTest::newRow("stopped before any") << S::Stopped << 0 << "Start scan" << "play";
    }
    void mainButton()
    {
        QFETCH(S, status);
        QFETCH(int, scanned);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        const MainButtonFace face = mainButtonFace(status, scanned);
        QCOMPARE(face.label, label);
        QCOMPARE(face.icon, icon);
    }

    void pill()
    {
        QCOMPARE(statusPillLabel(S::Idle, 3), QStringLiteral("Ready"));
        QCOMPARE(statusPillLabel(S::Scanning, 3), QStringLiteral("Scanning"));
        // Only the done state shows the clean count, including zero. For idle, scanning and
        // stopped the 3 passed in does not appear, and stopped reads "Paused".
        QCOMPARE(statusPillLabel(S::Done, 12), QStringLiteral("Done · 12 clean"));
        QCOMPARE(statusPillLabel(S::Done, 0), QStringLiteral("Done · 0 clean"));
        QCOMPARE(statusPillLabel(S::Stopped, 3), QStringLiteral("Paused"));
    }
};

QTEST_GUILESS_MAIN(TestScanView)
#include "test_scan_view.moc"
