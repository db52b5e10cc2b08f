// A person's first minutes with the real window, run on a 1366 x 768 screen:
// the window fits it and shows the scan button, a click on the greyed dock
// starts nothing, and a subnet that is not three plain octets is refused at
// the field before anything is probed.

#include "frame_wait.h"
#include "scripted_window.h"


#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

QQuickItem *named(QObject *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

// The item's whole area lies inside the window and above the dock.
bool shownAboveDock(QQuickWindow *window, QQuickItem *item)
{
    QQuickItem *dock = named(window, "dock");
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const double dockTop = dock->mapToScene(QPointF(0, 0)).y();
    return item->isVisible() && area.top() >= 0 && area.bottom() <= dockTop;
}

} // namespace

class TestWindowFirstUse : public QObject
{
    Q_OBJECT

    ScriptedWindow m_scripted;
    Fixture &m_fixture = m_scripted.fixture;
    QQuickWindow *m_window = nullptr;

    AppController &controller() { return *m_fixture.controller; }

private slots:
    void initTestCase()
    {
        setUpUi();
        AppController &c = m_scripted.make({{QStringLiteral("127.0.0.7"), true, 41}});
        QVERIFY(c.intake()->configOpen()); // as a first start leaves it: the card open
        QVERIFY(m_scripted.show());
        m_window = m_scripted.window;
    }

    void fitsTheScreenAndShowsTheScanButton()
    {
        const QRect screen = m_window->screen()->availableGeometry();
        QVERIFY2(m_window->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 tall on a %2 px screen").arg(m_window->height()).arg(screen.height())));
        QVERIFY(m_window->minimumHeight() >= 480 && m_window->minimumWidth() >= 320);
        QTRY_VERIFY(shownAboveDock(m_window, named(m_window, "mainButton")));
    }

    // The greyed "Copy top 5" lies over the page; a click on it, or on the
    // dock's fade, must not reach the scan button scrolled beneath.
    void clickOnTheGreyedDockStartsNothing()
    {
        QQuickItem *scroller = named(m_window, "scroller");
        QQuickItem *copyTop5 = named(m_window, "copyTop5");
        QQuickItem *mainButton = named(m_window, "mainButton");
        QVERIFY(!copyTop5->isEnabled());
        // Scroll the scan button under the dock's left button.
        const double buttonY = mainButton->mapToItem(scroller->property("contentItem").value<QQuickItem *>(),
                                                     QPointF(0, 0)).y();
        const double dockY = copyTop5->mapToScene(QPointF(0, 0)).y();
        scroller->setProperty("contentY", std::max(0.0, buttonY - dockY + 10));
        QTRY_VERIFY2(mainButton->mapToScene(QPointF(0, 0)).y() > dockY - 20,
                     qPrintable(QStringLiteral("button at %1, dock at %2").arg(mainButton->mapToScene(QPointF(0, 0)).y()).arg(dockY)));
        for (const QPointF at : {copyTop5->mapToScene(QPointF(copyTop5->width() / 2, copyTop5->height() / 2)),
                                 copyTop5->mapToScene(QPointF(copyTop5->width() / 2, -20))}) {
            QTest::mouseClick(m_window, Qt::LeftButton, {}, at.toPoint());
            QVERIFY(waitForFrames(m_window, 2)); // anything the tap started has shown
        }
        QCOMPARE(controller().session()->status(), ScanSession::ScanStatus::Idle);
        QVERIFY(m_fixture.scan.calls.isEmpty());
        scroller->setProperty("contentY", 0);
    }

    void badSubnetRefusedAtTheField_data()
    {
        QTest::addColumn<QString>("subnet");
        QTest::newRow("letters") << "abc";
        QTest::newRow("a block") << "127.0.0.0/24";
        QTest::newRow("four octets") << "127.0.0.1";
        QTest::newRow("leading zero") << "010.1.1";
        QTest::newRow("octet too big") << "127.0.256.";
    }

    void badSubnetRefusedAtTheField()
    {
        QFETCH(QString, subnet);
        AppController &c = controller();
        c.intake()->subnetField()->setText(subnet);
        c.session()->toggleScan();
        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Idle);
        QVERIFY(m_fixture.scan.calls.isEmpty());
        QQuickItem *error = named(m_window, "subnetFieldError");
        QVERIFY(error);
        QTRY_VERIFY(error->isVisible());
        QVERIFY(error->property("text").toString().contains(QStringLiteral("three numbers")));
        QCOMPARE(named(m_window, "description")->property("text").toString(), c.session()->subnetError());
        c.intake()->subnetField()->setText(QStringLiteral("127.0.0"));
        QTRY_VERIFY(!error->isVisible()); // an edit clears the refusal
    }

    void plainSubnetScans()
    {
        AppController &c = controller();
        c.intake()->subnetField()->setText(QStringLiteral("127.0.0"));
        c.session()->toggleScan();
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QCOMPARE(m_fixture.scan.calls.size(), 1);
        QCOMPARE(m_fixture.scan.calls.first().subnet, QStringLiteral("127.0.0."));
    }
};

QTEST_MAIN(TestWindowFirstUse)
#include "test_window_first_use.moc"
