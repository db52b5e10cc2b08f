// Every screen of the real window in Persian and in Chinese on a 1366 x 768
// screen, kept under $MOSSWICK_ARTIFACTS/screens for review; the Persian
// window is mirrored (the header's close button left of the gear) and the
// Chinese one is not, and each language's texts are on the screens.

#include "../ui/scripted_window.h"
#include "../ui/window_screenshot.h"

#include "history/history_writer.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

QQuickItem *named(QObject *root, const QString &name)
{
    return root->findChild<QQuickItem *>(name);
}

double sceneLeft(QQuickItem *item)
{
    return item->mapToScene(QPointF(0, 0)).x();
}

// Some item on the window shows `text` (a label, a button's face).
bool shows(QObject *root, const QString &text)
{
    const QList<QQuickItem *> items = root->findChildren<QQuickItem *>();
    return std::any_of(items.cbegin(), items.cend(), [&](QQuickItem *item) {
        return item->isVisible() && (item->property("text").toString() == text || item->property("label").toString() == text);
    });
}

} // namespace

class TestLanguageScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_historyDir;
    history::HistoryWriter m_history{m_historyDir.filePath(QStringLiteral("history.sqlite"))};
    ScriptedWindow m_scripted;
    QQuickWindow *m_window = nullptr;

    AppController &controller() { return *m_scripted.fixture.controller; }

    void press(const QString &name)
    {
        QQuickItem *button = named(m_window, name);
        QVERIFY2(button, qPrintable(name));
        QMetaObject::invokeMethod(button, "clicked");
    }

    void keep(const QString &code, const QString &screen)
    {
        QTest::qWait(400); // transitions and fades settle
        keepScreenshot(m_window, code + u'_' + screen);
    }

private slots:
    void initTestCase()
    {
        setUpUi();
        AppController &c = m_scripted.make({{QStringLiteral("127.0.0.7"), true, 41},
                                            {QStringLiteral("127.0.0.9"), true, 88},
                                            {QStringLiteral("127.0.0.12"), true, 164},
                                            {QStringLiteral("127.0.0.20"), false, 0}});
        c.session()->setHistory(&m_history);
        c.runHistory()->setHistory(&m_history);
        QVERIFY(m_scripted.show());
        m_window = m_scripted.window;
        c.session()->toggleScan();
        QTRY_VERIFY_WITH_TIMEOUT(!c.session()->scanning() && c.session()->results().size() == 3, 20000);
    }

    void cleanupTestCase()
    {
        controller().language()->choose(UiLanguage::English);
    }

    void everyScreen_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QString>("scanAgain"); // the main button's label, worded in C++
        QTest::addColumn<QString>("settingsTitle");
        QTest::newRow("Persian") << int(UiLanguage::Persian) << "fa" << true << "اسکن دوباره" << "ظاهر";
        QTest::newRow("Chinese") << int(UiLanguage::Chinese) << "zh_CN" << false << "重新扫描" << "外观";
    }
    void everyScreen()
    {
        QFETCH(int, choice);
        QFETCH(QString, code);
        QFETCH(bool, mirrored);
        QFETCH(QString, scanAgain);
        QFETCH(QString, settingsTitle);
        controller().language()->choose(choice);
        QCOMPARE(QGuiApplication::layoutDirection(), mirrored ? Qt::RightToLeft : Qt::LeftToRight);
        QTRY_VERIFY(shows(m_window, scanAgain));
        QTRY_COMPARE(sceneLeft(named(m_window, "closeButton")) < sceneLeft(named(m_window, "settingsButton")), mirrored);
        named(m_window, QStringLiteral("scroller"))->setProperty("contentY", 0);
        keep(code, QStringLiteral("home"));
        named(m_window, QStringLiteral("scroller"))->setProperty("contentY", 400);
        keep(code, QStringLiteral("home_results"));

        controller().builder()->setMode(BuildMode::Custom); // rows with a pick field
        QQuickItem *home = named(m_window, QStringLiteral("stack"))->property("currentItem").value<QQuickItem *>();
        QMetaObject::invokeMethod(home, "openWorkbench");
        QObject *sheet = home->property("activeSheet").value<QObject *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        keep(code, QStringLiteral("builder"));
        QObject *rows = sheet->findChild<QObject *>(QStringLiteral("previewRows"));
        QVERIFY(rows);
        QQuickItem *row = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 1)) && row);
        QQuickItem *pick = named(row, QStringLiteral("pickField"));
        QVERIFY(pick);
        QMetaObject::invokeMethod(pick, "clicked");
        keep(code, QStringLiteral("ip_picker"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(home->property("activeSheet").value<QObject *>() == nullptr);
        controller().builder()->setMode(BuildMode::Top);

        press(QStringLiteral("settingsButton"));
        QTRY_VERIFY(shows(m_window, settingsTitle));
        keep(code, QStringLiteral("settings"));
        QTest::keyClick(m_window, Qt::Key_Escape);

        press(QStringLiteral("historyButton"));
        keep(code, QStringLiteral("history"));
        QTest::keyClick(m_window, Qt::Key_Escape);

        press(QStringLiteral("phoneButton"));
        keep(code, QStringLiteral("phone"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(shows(m_window, scanAgain));
    }
};

QTEST_MAIN(TestLanguageScreens)
#include "test_language_screens.moc"
