// The window's phone panel and the builder's QR codes, on the real window over
// a scripted scan: the panel serves the subscription over HTTP, or names the
// URL of a `serve` that already holds the port; a built link's QR code reads
// back to the link. Screens are kept for review.

#include "scripted_window.h"
#include "serve_lab.h"
#include "window_screenshot.h"

#include "app/phone_panel.h"
#include "serve/access_token.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>
#include <QProcess>
#include <QQuickItem>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using mosswick::testing::keepScreenshot;

namespace {

template<typename T = QQuickItem>
T *named(QObject *root, const char *name)
{
    return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

void tap(QQuickWindow *window, QQuickItem *item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->isEnabled());
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The header's phone button (the home page may be scrolled past it).
void openPhonePage(QQuickWindow *window)
{
    QObject *button = named<QObject>(window, "phoneButton");
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    auto *stack = named<QObject>(window, "stack");
    QVERIFY(stack);
    QTRY_VERIFY(stack->property("depth").toInt() == 2 && !stack->property("busy").toBool());
}

QString decoded(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG"))
        return {};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TestPhoneWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The token file goes to a folder of the test's own.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        setUpUi();
    }

    void panelServesTheSubscription()
    {
        testing::ScriptedWindow w;
        AppController &c = w.make({{QStringLiteral("127.0.0.4"), true, 20}});
        c.intake()->parseLink(QStringLiteral("vless://id@cdn.example:443?type=ws&security=tls&path=%2F#home"));
        c.phone()->setListenPort(0);
        QVERIFY(w.show());
        openPhonePage(w.window);
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = named(w.window, "phonePage")) && page->isVisible());
        tap(w.window, named(page, "phoneServeButton"));
        QTRY_VERIFY(c.phone()->running());
        QVERIFY(c.phone()->url().startsWith(QStringLiteral("http://127.0.0.1:")));
        // Nothing is clean for "cdn.example" here: no address, said so.
        QTRY_VERIFY_WITH_TIMEOUT(!c.phone()->lastChecked().isEmpty(), 60000);
        QVERIFY(c.phone()->served().isEmpty());
        const quint16 port = QUrl(c.phone()->url()).port();
        const QByteArray path = QUrl(c.phone()->url()).path().toLatin1();
        QCOMPARE(serve_lab::get(port, path).status, 200);
        QCOMPARE(serve_lab::get(port, "/x" + path).status, 404);
        auto *qr = named(page, "phoneQr");
        QVERIFY(qr && qr->isVisible());
        keepScreenshot(w.window, QStringLiteral("phone_panel"));
        QCOMPARE(decoded(w.window->grabWindow().copy(qr->mapRectToScene(qr->boundingRect()).toRect().adjusted(-8, -8, 8, 8)),
                         m_dir.filePath(QStringLiteral("panel.png"))),
                 c.phone()->url());
        tap(w.window, named(page, "phoneServeButton"));
        QTRY_VERIFY(!c.phone()->running());
        QTcpServer again; // the port is free again
        QVERIFY(again.listen(QHostAddress::LocalHost, port));
    }

    void panelNamesTheServiceThatHoldsThePort()
    {
        QTcpServer service; // stands for a running `mosswick-scan serve`
        QVERIFY(service.listen(QHostAddress::LocalHost, 0));
        testing::ScriptedWindow w;
        AppController &c = w.make({});
        c.intake()->parseLink(QStringLiteral("vless://id@cdn.example:443?type=ws&security=tls&path=%2F#home"));
        c.phone()->setListenPort(service.serverPort());
        QVERIFY(w.show());
        c.phone()->start(false);
        QVERIFY2(c.phone()->heldElsewhere(), qPrintable(c.phone()->status()));
        QString error;
        const auto token = serve::loadOrCreateToken(serve::defaultTokenPath(), false, &error);
        QVERIFY(token);
        QCOMPARE(c.phone()->url(), QStringLiteral("http://127.0.0.1:%1/%2/sub").arg(service.serverPort()).arg(QString::fromLatin1(*token)));
        openPhonePage(w.window);
        QTRY_VERIFY(named(w.window, "phonePage") && named(w.window, "phonePage")->isVisible());
        keepScreenshot(w.window, QStringLiteral("phone_panel_service"));
    }

    void builderShowsEachLinkAsAQrCode()
    {
        testing::ScriptedWindow w;
        AppController &c = w.make({{QStringLiteral("127.0.0.4"), true, 20}, {QStringLiteral("127.0.0.9"), true, 30}});
        QVERIFY(w.show());
        c.session()->toggleScan();
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        tap(w.window, named(w.window, "buildConfigs"));
        auto *sheet = named<QObject>(w.window, "workbenchSheet");
        QTRY_VERIFY(sheet && sheet->property("opened").toBool());
        auto *rows = named<QObject>(sheet, "previewRows");
        QQuickItem *first = nullptr;
        QTRY_VERIFY(rows && QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0)) && first);
        tap(w.window, named(first, "rowQr"));
        auto *popup = named<QObject>(first, "linkQrPopup");
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool()); // its opening transition done
        QQuickItem *code = named(popup, "linkQr");
        QVERIFY(code);
        QTRY_COMPARE(code->property("status").toInt(), 1); // Image.Ready
        keepScreenshot(w.window, QStringLiteral("builder_link_qr"));
        QCOMPARE(decoded(w.window->grabWindow().copy(code->mapRectToScene(code->boundingRect()).toRect().adjusted(-8, -8, 8, 8)),
                         m_dir.filePath(QStringLiteral("link.png"))),
                 c.copy()->rowLink(0));
    }
};

QTEST_MAIN(TestPhoneWindow)
#include "test_phone_window.moc"
