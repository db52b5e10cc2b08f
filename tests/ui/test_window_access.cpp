// The real window as a screen reader meets it: the accessible tree from the
// window down to the controls, found by name and role, a button pressed through
// its accessible action, and a result row read back. Focus announcements are
// read from outside, through AT-SPI (atspi_window.py).

#include "scripted_window.h"

#include "command_line.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

// Depth-first through the accessible tree; invisible and offscreen nodes are
// walked too, as an AT-SPI client sees them. A name ending in "…" matches by
// its beginning.
QAccessibleInterface *findAccessible(QAccessibleInterface *node, QAccessible::Role role, const QString &name,
                                     int depth = 0)
{
    if (!node || depth > 64)
        return nullptr;
    const QString text = node->text(QAccessible::Name);
    const bool prefix = name.endsWith(u'…');
    if (node->role() == role && (prefix ? text.startsWith(name.chopped(1)) : text == name))
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *found = findAccessible(node->child(i), role, name, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

class TestWindowAccess : public QObject
{
    Q_OBJECT

    ScriptedWindow m_scripted;
    QQuickWindow *m_window = nullptr;

    AppController &controller() { return *m_scripted.fixture.controller; }

private slots:
    void initTestCase()
    {
        setUpUi();
        m_scripted.make({{QStringLiteral("127.0.0.7"), true, 41}, {QStringLiteral("127.0.0.9"), false, 0},
                         {QStringLiteral("127.0.0.3"), true, 18}});
        QVERIFY(m_scripted.show());
        m_window = m_scripted.window;
    }

    // The application lists the window, and the window its page.
    void windowIsInTheApplicationsTree()
    {
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(app);
        QCOMPARE(app->role(), QAccessible::Application);
        QVERIFY2(app->childCount() >= 1, "the application lists no window");
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window);
        QVERIFY(window);
        QVERIFY(window->childCount() >= 1);
    }

    void controlsHaveNamesAndRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("start") << int(QAccessible::Button) << QStringLiteral("Start scan");
        QTest::newRow("settings") << int(QAccessible::Button) << QStringLiteral("Appearance settings");
        QTest::newRow("history") << int(QAccessible::Button) << QStringLiteral("History");
        QTest::newRow("close") << int(QAccessible::Button) << QStringLiteral("Close app");
        QTest::newRow("paste") << int(QAccessible::Button) << QStringLiteral("Paste");
        QTest::newRow("build") << int(QAccessible::Button) << QStringLiteral("Build configs");
        QTest::newRow("copy top") << int(QAccessible::Button) << QStringLiteral("Copy top 5");
        QTest::newRow("title") << int(QAccessible::Heading) << QStringLiteral("Mosswick");
    }

    void controlsHaveNamesAndRoles()
    {
        QFETCH(int, role);
        QFETCH(QString, name);
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(m_window);
        QVERIFY2(findAccessible(root, QAccessible::Role(role), name), qPrintable(name));
    }

    // "Start scan" pressed through the Action interface starts the scan, and
    // the ranked rows are read back by name.
    void startPressedThroughActionAndRowsRead()
    {
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(m_window);
        QAccessibleInterface *start = findAccessible(root, QAccessible::Button, QStringLiteral("Start scan"));
        QVERIFY(start);
        QAccessibleActionInterface *action = start->actionInterface();
        QVERIFY(action);
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(controller().session()->status(), ScanSession::ScanStatus::Done);

        QTRY_VERIFY(findAccessible(root, QAccessible::Button, QStringLiteral("01, 127.0.0.3, 18 ms…")));
        QVERIFY(findAccessible(root, QAccessible::Button, QStringLiteral("02, 127.0.0.7, 41 ms…")));
    }
};

// Started as the program starts: its options are read before the application
// object exists (a throwaway application object there once left the window
// empty to screen readers).
int main(int argc, char *argv[])
{
    char name[] = "mosswick";
    char *programArgs[] = {name, nullptr};
    if (mosswick::handleCommandLine(1, programArgs))
        return 2;
    QGuiApplication app(argc, argv);
    TestWindowAccess test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_window_access.moc"
