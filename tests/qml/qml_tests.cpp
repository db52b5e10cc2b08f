// QtQuickTest runner for the screens: every tst_*.qml here, with the ui module
// and a Harness type that hands QML a real controller built on fakes.

#include "harness.h"

#include "ui/ui_setup.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { mosswick::setUpUi(); }
    void qmlEngineAvailable(QQmlEngine *)
    {
        qmlRegisterType<mosswick::testing::Harness>("Mosswick.Testing", 1, 0, "Harness");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(mosswick_qml, Setup)
#include "qml_tests.moc"
