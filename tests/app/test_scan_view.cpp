// The scan panel's description, the main button and the status pill, by state.

#include "app/scan_view.h"

#include <QTest>

using namespace mosswick;
using S = ScanStatusKind;

Q_DECLARE_METATYPE(mosswick::ScanStatusKind)

namespace {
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
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expected");
        const QString refusal = QStringLiteral("Please paste a VLESS config above to load your server.");
        QTest::newRow("idle, nothing said") << S::idle << kReady << "" << "Paste a config, then start the scan";
        QTest::newRow("idle, refused start") << S::idle << refusal << "" << refusal;
        QTest::newRow("scanning one server") << S::scanning << kReady << ""
                                             << "Testing each IP through a real tunnel…";
        QTest::newRow("scanning groups") << S::scanning << kReady << "Server 2 of 3"
                                         << "Server 2 of 3 — testing each IP through a real tunnel…";
        // A refusal from done or stopped leaves those states' lines.
        QTest::newRow("done") << S::done << refusal << "" << "Tap any IP to copy it";
        QTest::newRow("stopped") << S::stopped << refusal << "" << "Stopped — tap resume to continue";
    }
    void description()
    {
        QFETCH(S, status);
        QFETCH(QString, line);
        QFETCH(QString, group);
        QFETCH(QString, expected);
        QCOMPARE(scanDescription(status, line, group), expected);
    }

    void mainButton_data()
    {
        QTest::addColumn<S>("status");
        QTest::addColumn<int>("scanned");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("first start") << S::idle << 0 << "Start scan" << "play";
        QTest::newRow("scanning") << S::scanning << 12 << "Stop" << "stop";
        QTest::newRow("done") << S::done << 254 << "Scan again" << "play";
        QTest::newRow("stopped midway") << S::stopped << 1 << "Resume scan" << "play";
        QTest::newRow("stopped before any") << S::stopped << 0 << "Start scan" << "play";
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
        QCOMPARE(statusPillLabel(S::idle, 3), QStringLiteral("Ready"));
        QCOMPARE(statusPillLabel(S::scanning, 3), QStringLiteral("Scanning"));
        QCOMPARE(statusPillLabel(S::done, 12), QStringLiteral("Done · 12 clean"));
        QCOMPARE(statusPillLabel(S::done, 0), QStringLiteral("Done · 0 clean"));
        QCOMPARE(statusPillLabel(S::stopped, 3), QStringLiteral("Paused"));
    }
};

QTEST_GUILESS_MAIN(TestScanView)
#include "test_scan_view.moc"
