// End to end as a user would: the real window, the real engine and the
// loopback lab. Server fields come from a preferences file, Ctrl+Enter scans
// the lab's /24, Ctrl+Shift+C copies links with its fastest clean addresses.

#include "app/controller.h"
#include "app/system_clipboard.h"
#include "engine/vless_parser.h"
#include "ui/ui_setup.h"

#include "real_lab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::lab;

class TestHomeLab : public QObject
{
    Q_OBJECT

    LabCa m_ca;
    std::unique_ptr<RealLab> m_lab;
    const QStringList m_served = {"127.0.0.21", "127.0.0.140", "127.0.0.200"};

private slots:
    void initTestCase()
    {
        setUpUi();
        QVERIFY2(m_ca.ok(), qPrintable(m_ca.error()));
        addTrustedRoots(m_ca.roots());
        RealLabSetup setup;
        for (const QString &ip : m_served)
            setup.addresses << QHostAddress(ip);
        m_lab = std::make_unique<RealLab>(m_ca, setup);
        QVERIFY2(m_lab->start(), qPrintable(m_lab->error()));
    }

    void scanAndCopyFromTheKeyboard()
    {
        QTemporaryDir dir;
        const QString prefsPath = dir.filePath(QStringLiteral("quorvel_scanner_prefs.json"));
        const RealLabSetup &s = m_lab->setup();
        PrefsStore prefs(prefsPath);
        prefs.merge({{"domain", s.domain.toStdString()},
                     {"uuid", s.uuid.toStdString()},
                     {"path", s.path.toStdString()},
                     {"port", m_lab->port()},
                     {"subnet", "127.0.0."}});

        RealProbeEngine probes;
        SystemClipboard clipboard;
        AppController controller(probes, PrefsStore(prefsPath), clipboard);
        QGuiApplication::clipboard()->clear();

        QQmlApplicationEngine engine;
        engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Mosswick/Ui/ScannerApp.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // No click first: the shortcut works as soon as the window shows.
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(controller.status(), AppController::ScanStatus::scanning);
        QTRY_COMPARE_WITH_TIMEOUT(controller.status(), AppController::ScanStatus::done, 60000);
        QCOMPARE(controller.scanned(), 254);

        QStringList found;
        for (const ScanResult &r : controller.results())
            found.append(r.ip);
        QStringList sortedFound = found;
        QStringList served = m_served;
        std::sort(sortedFound.begin(), sortedFound.end());
        std::sort(served.begin(), served.end());
        QCOMPARE(sortedFound, served);

        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // The server as the fields give it (resolving the fields is tested with the controller).
        const VlessConfig config = *controller.resolveBase().config;
        QCOMPARE(config.domain, s.domain);
        QCOMPARE(config.port, int(m_lab->port()));
        QStringList expected;
        for (int i = 0; i < 5; ++i) // five configs over the clean addresses, fastest first
            expected.append(buildConfigLink(config, found.at(i % found.size())));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), expected.join(u'\n'));

        if (const QString dirPath = qEnvironmentVariable("MOSSWICK_ARTIFACTS"); !dirPath.isEmpty()) {
            QDir().mkpath(dirPath + QStringLiteral("/screens"));
            window->grabWindow().save(dirPath + QStringLiteral("/screens/lab_done.png"));
        }
    }
};

QTEST_MAIN(TestHomeLab)
#include "test_home_lab.moc"
