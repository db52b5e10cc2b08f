// The real window in a network namespace whose default route leaves through a
// tun device: starting a scan of a subnet beyond loopback shows the warning
// naming tun0, and "Scan anyway" runs it (scripted: no packet is sent), its
// sub-millisecond answer marked suspect. Both screens are kept for review.

#include "scripted_window.h"
#include "window_screenshot.h"

#include "../engine/route_namespace.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

const char *const kInside = "MOSSWICK_TUNNEL_WINDOW_INSIDE";

// A popup's items sit in the window's overlay, under its content item.
QQuickItem *inDialog(QObject *dialog, const char *name)
{
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    return content ? content->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

class TestWindowTunnel : public QObject
{
    Q_OBJECT

private slots:
    void warnsBeforeScanningThroughTun()
    {
        const NamespaceRun run = runInNamespace(tunDefaultRoute(), QCoreApplication::applicationFilePath(),
                                                {"insideTunNamespace"}, {QString::fromLatin1(kInside) + "=1"});
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
    }

    void insideTunNamespace()
    {
        if (!qEnvironmentVariableIsSet(kInside))
            QSKIP("runs inside the namespace warnsBeforeScanningThroughTun makes");
        setUpUi();
        ScriptedWindow w;
        AppController &c = w.make({{QStringLiteral("198.51.100.7"), true, 0}});
        c.intake()->subnetField()->setText(QStringLiteral("198.51.100."));
        QVERIFY(w.show());

        c.session()->toggleScan();
        QVERIFY(c.routeWarning()->shown());
        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Idle);
        QObject *dialog = w.engine->rootObjects().first()->findChild<QObject *>(QStringLiteral("tunnelWarning"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(inDialog(dialog, "tunnelInterface")->property("text").toString(), QStringLiteral("tun0"));
        QTRY_COMPARE(dialog->property("opacity").toReal(), 1.0); // its entrance played
        keepScreenshot(w.window, QStringLiteral("tunnel-warning"));

        QMetaObject::invokeMethod(inDialog(dialog, "tunnelScanAnyway"), "clicked");
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        auto *bestCard = w.engine->rootObjects().first()->findChild<QQuickItem *>(QStringLiteral("bestCard"));
        QVERIFY(bestCard);
        auto *suspect = bestCard->findChild<QQuickItem *>(QStringLiteral("suspect"));
        QTRY_VERIFY(suspect && suspect->isVisible());
        QVERIFY(suspect->property("text").toString().contains(QStringLiteral("proxy or VPN")));
        QTRY_COMPARE(bestCard->property("opacity").toReal(), 1.0);
        // Scrolled to the card, as a keyboard user's focus would.
        for (QQuickItem *page : w.engine->rootObjects().first()->findChildren<QQuickItem *>())
            if (page->metaObject()->indexOfMethod("revealItem(QQuickItem*)") >= 0)
                QMetaObject::invokeMethod(page, "revealItem", Q_ARG(QQuickItem *, bestCard));
        QTRY_VERIFY(bestCard->mapToScene({0, bestCard->height()}).y() <= w.window->height());
        keepScreenshot(w.window, QStringLiteral("suspect-answer"));
    }
};

QTEST_MAIN(TestWindowTunnel)
#include "test_window_tunnel.moc"
