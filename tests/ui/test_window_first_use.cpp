// A person's first minutes with the real window, run on a 1366 x 768 screen:
// the window fits it and opens at the top, where the link goes; a click on
// the greyed dock starts nothing; a subnet that is not three plain octets is
// refused at the field before anything is probed; the first clean address
// comes into view below the open card; a hint waits for the pointer to move.

#include "frame_wait.h"
#include "scripted_window.h"
#include "window_screenshot.h"

#include "history/history_writer.h"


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

    QTemporaryDir m_historyDir;
    history::HistoryWriter m_history{m_historyDir.filePath(QStringLiteral("history.sqlite"))};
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
        c.session()->setHistory(&m_history);
        c.runHistory()->setHistory(&m_history);
        QVERIFY(m_scripted.show());
        m_window = m_scripted.window;
    }

    // With the server loaded and the card open, the page still opens at the
    // top: the link field and "Paste" show (the scan is one Ctrl+Enter away).
    void fitsTheScreenAndOpensAtTheTop()
    {
        const QRect screen = m_window->screen()->availableGeometry();
        QVERIFY2(m_window->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 tall on a %2 px screen").arg(m_window->height()).arg(screen.height())));
        QVERIFY(m_window->minimumHeight() >= 480 && m_window->minimumWidth() >= 320);
        QTRY_VERIFY(shownAboveDock(m_window, named(m_window, "linkField")));
        QVERIFY(shownAboveDock(m_window, named(m_window, "pasteButton")));
        QCOMPARE(named(m_window, "scroller")->property("contentY").toDouble(), 0.0);
        keepScreenshot(m_window, QStringLiteral("first_use_top"));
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
        QTest::addColumn<QString>("reason"); // a part of it
        QTest::newRow("letters") << "abc" << "three numbers";
        QTest::newRow("a block smaller than a /24") << "127.0.0.0/25" << "smaller than a /24";
        QTest::newRow("a block with host bits") << "127.0.5.0/16" << "starts at 127.0.0.0/16";
        QTest::newRow("four octets") << "127.0.0.1" << "three numbers";
        QTest::newRow("leading zero") << "010.1.1" << "three numbers";
        QTest::newRow("octet too big") << "127.0.256." << "three numbers";
        QTest::newRow("a block larger than a /8") << "10.0.0.0/7" << "too large";
    }

    void badSubnetRefusedAtTheField()
    {
        QFETCH(QString, subnet);
        QFETCH(QString, reason);
        AppController &c = controller();
        QQuickItem *error = named(m_window, "subnetFieldError");
        QVERIFY(error);
        // The width the reason has in the first frame that shows it: a layout
        // that settles only a frame later would flash it past the card.
        qreal firstDrawnWidth = -1;
        qreal firstDrawnTextWidth = -1;
        const QMetaObject::Connection watch = connect(m_window, &QQuickWindow::beforeSynchronizing, m_window, [&] {
            if (firstDrawnWidth < 0 && error->isVisible()) {
                firstDrawnWidth = error->width();
                firstDrawnTextWidth = error->property("contentWidth").toReal();
            }
        }, Qt::DirectConnection); // the window's thread waits while the scene is synchronized
        c.intake()->subnetField()->setText(subnet);
        c.session()->toggleScan();
        QCOMPARE(c.session()->status(), ScanSession::ScanStatus::Idle);
        QVERIFY(m_fixture.scan.calls.isEmpty());
        QTRY_VERIFY(error->isVisible());
        m_window->grabWindow(); // draws a frame right away, as the next one shown would
        disconnect(watch);
        QVERIFY2(error->property("text").toString().contains(reason), qPrintable(error->property("text").toString()));
        // The whole reason, every wrapped line of it, lies inside the card.
        QQuickItem *card = named(m_window, "configCard");
        QVERIFY(card);
        QQuickItem *field = named(m_window, "subnetField");
        QCOMPARE(firstDrawnWidth, field->width()); // wrapped under the field, not past it
        QCOMPARE_LE(firstDrawnTextWidth, field->width());
        QCOMPARE(error->width(), field->width());
        const QPointF corner = error->mapToItem(card, QPointF(error->width(), error->height()));
        QCOMPARE_LE(corner.x(), card->width());
        QTRY_COMPARE_GE(card->height(), corner.y()); // once the card has unfolded to fit it
        QCOMPARE_GE(error->height(), error->property("contentHeight").toReal());
        if (subnet.contains(u'/'))
            keepScreenshot(m_window, QStringLiteral("refused_block_") + QString::number(qHash(subnet)));
        QCOMPARE(named(m_window, "description")->property("text").toString(), c.session()->subnetError());
        c.intake()->subnetField()->setText(QStringLiteral("127.0.0"));
        QTRY_VERIFY(!error->isVisible()); // an edit clears the refusal
    }

    // The card stays open above the panel, so the first clean address would
    // land below the fold: it is brought into view.
    void plainSubnetScansAndItsFirstResultComesIntoView()
    {
        AppController &c = controller();
        QVERIFY(c.intake()->configOpen());
        QQuickItem *best = named(m_window, "bestCard");
        c.intake()->subnetField()->setText(QStringLiteral("127.0.0"));
        c.session()->toggleScan();
        QTRY_COMPARE(c.session()->status(), ScanSession::ScanStatus::Done);
        QCOMPARE(m_fixture.scan.calls.size(), 1);
        QCOMPARE(m_fixture.scan.calls.first().subnet, QStringLiteral("127.0.0."));
        QTRY_VERIFY(shownAboveDock(m_window, best));
        keepScreenshot(m_window, QStringLiteral("first_use_first_result"));
    }

    // A sheet opening under a resting pointer does not pop the shortcut's
    // hint over "Test these"; moving the pointer onto the button does.
    void hintWaitsForThePointerToMove()
    {
        QQuickItem *page = m_window->findChild<QQuickItem *>(QStringLiteral("stack"))
                               ->property("currentItem").value<QQuickItem *>();
        QVERIFY(page);
        // The open sheet, or none when it did not open in time.
        const auto openSheet = [&]() -> QObject * {
            QMetaObject::invokeMethod(page, "openWorkbench");
            QObject *sheet = page->property("activeSheet").value<QObject *>();
            const bool opened = sheet && QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000);
            return opened ? sheet : nullptr;
        };
        QObject *sheet = openSheet();
        QVERIFY(sheet);
        auto *button = sheet->findChild<QQuickItem *>(QStringLiteral("generateAndCopy"));
        QVERIFY(button);
        const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(page->property("activeSheet").value<QObject *>() == nullptr);

        QTest::mouseMove(m_window, at);
        sheet = openSheet();
        QVERIFY(sheet);
        button = sheet->findChild<QQuickItem *>(QStringLiteral("generateAndCopy"));
        QTRY_VERIFY(button->property("hovered").toBool());
        QVERIFY(!button->property("hintShown").toBool());
        keepScreenshot(m_window, QStringLiteral("first_use_sheet_under_pointer"));
        QTest::mouseMove(m_window, at + QPoint(4, 1));
        QTRY_VERIFY(button->property("hintShown").toBool());
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(page->property("activeSheet").value<QObject *>() == nullptr);
    }

    // The scan just run is in the history page, reached from the header.
    void historyPageListsTheScan()
    {
        QQuickItem *stack = named(m_window, "stack");
        QQuickItem *button = named(m_window, "historyButton");
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_VERIFY(named(m_window, "historyPage"));
        QQuickItem *list = named(m_window, "runList");
        QTRY_COMPARE(list->property("count").toInt(), 1);
        keepScreenshot(m_window, QStringLiteral("history_page"));
        QMetaObject::invokeMethod(named(m_window, "historyPage"), "backRequested");
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
    }
};

QTEST_MAIN(TestWindowFirstUse)
#include "test_window_first_use.moc"
