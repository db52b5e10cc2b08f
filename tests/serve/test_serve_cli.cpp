// `serve`'s command line and --config file: everything wrong is refused
// before anything is probed or listened on.

#include "cli_run.h"

#include "serve_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;

namespace {

// The one link the refusal rows and config files share. Its UUID begins with the characters
// refusedBeforeAnything looks for, so a refusal that echoes the link back fails.
const QString kLink = QStringLiteral("vless://5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69@my.example.com:443?type=ws&path=%2Fws#home");

} // namespace

class TestServeCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes text to a file in the temporary directory and sets its mode only after closing it. It
    // returns an empty path when opening fails or the write is short, and that empty path then
    // goes to serve as the --config argument.
    QString writeConfig(const QString &name, const QByteArray &text, QFile::Permissions permissions)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        file.close();
        file.setPermissions(permissions);
        return path;
    }

private slots:
    // Each row pairs serve's arguments with a piece of text that stderr must contain. The check
    // uses contains, so a message only needs to be a fragment of the real error.
    void refusedBeforeAnything_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Owner read and write only, the 600 mode. The rows that add a group or other read bit
        // expect that addition alone to cause the refusal.
        const auto own = QFile::ReadOwner | QFile::WriteOwner;
        QTest::newRow("no TEXT") << QStringList{} << "expected TEXT";
        QTest::newRow("no link") << QStringList{"hello"} << "no valid vless:// link";
        // 9s is just under the 10s floor, and the expected error names that floor.
        QTest::newRow("period under 10s") << QStringList{kLink, "--every", "9s"} << "--every needs a period from 10s";
        // A period written with a space and a word unit is not understood. Only the start of the
        // error is checked, so the row holds whatever reason follows.
        QTest::newRow("period unreadable") << QStringList{kLink, "--every", "15 minutes"} << "--every needs a period";
        QTest::newRow("count 0") << QStringList{kLink, "--count", "0"} << "--count";
        QTest::newRow("listen without port") << QStringList{kLink, "--listen", "0.0.0.0"} << "--listen needs HOST:PORT";
        QTest::newRow("listen on a name") << QStringList{kLink, "--listen", "phone.local:80"} << "--listen needs HOST:PORT";
        // A bare word after the link is taken as a range to scan, and a partial one like this is
        // refused with the word quoted back.
        QTest::newRow("bad range") << QStringList{kLink, "104.16"} << "104.16";
        // --from-history is refused, and the error explains that serve reads the history anyway.
        QTest::newRow("from-history") << QStringList{kLink, "--from-history"} << "what serve does anyway";
        QTest::newRow("config others may read")
            << QStringList{"--config", writeConfig("open.conf", kLink.toUtf8(), own | QFile::ReadOther)}
            << "may be read by other users";
        // Group read alone is enough to refuse the file, and the error suggests the mode to set.
        QTest::newRow("config its group may read")
            << QStringList{"--config", writeConfig("group.conf", kLink.toUtf8(), own | QFile::ReadGroup)}
            << "chmod 600";
        // Options alone make no valid config; the file must hold a link too.
        QTest::newRow("config without a link")
            << QStringList{"--config", writeConfig("empty.conf", "--count 3\n", own)} << "holds no vless:// link";
        // writeConfig is never called for this name, so the path does not exist.
        QTest::newRow("config missing") << QStringList{"--config", m_dir.filePath("none.conf")} << "cannot read";
        // A config file that names another --config is refused, so one file cannot pull in a
        // second one.
        QTest::newRow("config naming a config")
            << QStringList{"--config", writeConfig("nested.conf", kLink.toUtf8() + "\n--config /etc/passwd\n", own)}
            << "--config may be given once";
        // Options read from the file go through the same checks as the command line, so 1s fails
        // the --every floor here too.
        QTest::newRow("config with a bad option")
            << QStringList{"--config", writeConfig("bad.conf", kLink.toUtf8() + "\n--every 1s\n", own)}
            << "--every needs a period";
    }
    // Exit code 2, empty stdout and the expected message together show that serve stopped at its
    // checks. On a failure stderr is printed.
    void refusedBeforeAnything()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const testing::CliRun run = testing::runCli(QStringList{"serve"} + args);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY2(!run.err.contains(QStringLiteral("5f1c2a3e")), "the UUID reached the terminal");
    }

    // Everything after # on a line is dropped, surrounding spaces are trimmed and blank lines are
    // skipped. What is left splits into words, so --every=30m stays one word and the CIDR block
    // stays whole.
    void configFileReadsAsCommandLineWords()
    {
        const QString path = writeConfig("serve.conf",
                                          "# my servers\n" + kLink.toUtf8() + "\n"
                                          "  --count 3   # three a server\n"
                                          "--every=30m\n"
                                          "\n"
                                          "203.0.113\n"
                                          "198.51.100.0/23 # the second block\n",
                                          QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        const auto words = cli::readServeConfig(path, &error);
        QVERIFY2(words, qPrintable(error));
        QCOMPARE(*words, (QStringList{kLink, "--count", "3", "--every=30m", "203.0.113", "198.51.100.0/23"}));
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestServeCli)
#include "test_serve_cli.moc"
