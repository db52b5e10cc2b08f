// The built program run as a user runs it: the options print and exit before
// any window, and without a display the program says so in one line instead
// of aborting.

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void run_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("display"); // empty: no display at all
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");      // whole stdout, as a pattern
        QTest::addColumn<QString>("errLine");  // the one stderr line, as a pattern; empty: none

        const QString version = QStringLiteral(MOSSWICK_VERSION);
        const QString usage = QStringLiteral("Usage: \\S*mosswick \\[options\\]\\n(.|\\n)*-v, --version(.|\\n)*");
        QTest::newRow("--help") << QStringList{"--help"} << "" << 0 << usage << "";
        QTest::newRow("-h") << QStringList{"-h"} << "" << 0 << usage << "";
        QTest::newRow("--version") << QStringList{"--version"} << "" << 0 << "Mosswick " + version + "\n" << "";
        QTest::newRow("-v") << QStringList{"-v"} << "" << 0 << "Mosswick " + version + "\n" << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "" << 1 << ""
                                        << "mosswick: Unknown option 'bogus'. Try --help.";
        QTest::newRow("stray argument") << QStringList{"links.txt"} << "" << 1 << ""
                                        << "mosswick: Unexpected argument 'links.txt'. Try --help.";
        QTest::newRow("no display") << QStringList{} << "" << 1 << ""
                                    << "mosswick: no display to open the window on \\(.*\\)";
        // Nothing listens there: Qt's platform plugin fails and Qt gives up.
        QTest::newRow("unreachable display") << QStringList{} << ":4242" << 1 << ""
                                             << "mosswick: cannot open the window: .*:4242.*";
    }
    void run()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, errLine);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(MOSSWICK_EXE), args);
        QVERIFY(program.waitForFinished(30000));
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());

        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort, no core
        QCOMPARE(program.exitCode(), exitCode);
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out)).match(stdOut).hasMatch(),
                 qPrintable(stdOut));
        if (errLine.isEmpty()) {
            QCOMPARE(stdErr, QString());
        } else {
            QVERIFY2(stdErr.endsWith(u'\n') && stdErr.count(u'\n') == 1, qPrintable(stdErr));
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(errLine)).match(stdErr.chopped(1)).hasMatch(),
                     qPrintable(stdErr));
        }
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
