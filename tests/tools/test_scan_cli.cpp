// mosswick-scan's commands in-process, where nothing reaches the network:
// parse and link, and every way a command line is refused before probing.

#include "cli_run.h"

#include "cli_options.h"

#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;
using Run = testing::CliRun;
using testing::runCli;

namespace {

const QString kLink = QStringLiteral("vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@edge.lab.test:443?path=%2Fws");

} // namespace

// Each slot feeds a command line to runCli and checks the exit status and the text it left on
// stdout and stderr; none of the arguments here gets far enough to open a connection.
class TestScanCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes contents to a fresh file under m_dir and returns its path. A failed open or a short
    // write stops the whole run through qFatal, because a half-written fixture would let a refusal
    // row pass or fail for the wrong reason. All files share m_dir for the object's lifetime, so
    // each row uses its own file name.
    QString file(const QString &name, const QByteArray &contents)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // For empty contents write returns 0, which equals size 0, so the empty fixture used by
        // the "--ca empty" row passes this check.
        if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void parsePrintsOneObjectPerLink()
    {
        // The two adjacent literals join into one argument: parse takes the whole text as its
        // single TEXT.
        const Run r = runCli({"parse", "junk vless://U@h.example:8443?type=ws&security=tls&path=%2Fws%3Fed%3D2048"
                                       "&host=cdn.example#My%20Server vless://bad\nvless://V@x.example"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral(
                            R"({"uuid":"U","port":8443,"domain":"cdn.example","path":"/ws?ed=2048","security":"tls","type":"ws","name":"My Server"})"
                            "\n"
                            R"({"uuid":"V","port":443,"domain":"x.example","path":"/","security":"tls","type":"ws","name":"Clean Quorvel"})"
                            "\n"));
        QVERIFY(r.err.contains("candidates: 3"));
    }

    // The broken first link is skipped and the second is written out once per IP, with the IP in
    // place of the host. The port defaults to 443, sni also becomes host=, and the bare path "ws"
    // gains its slash and is encoded as %2Fws. The parameters always come in the order shown.
    void linkRewritesTheFirstValidLink()
    {
        const Run r = runCli({"link", "vless://broken\nvless://U@h.example?path=ws&sni=cdn.example#n", "1.1.1.1", "2.2.2.2"});
        QCOMPARE(r.code, 0);
        // Everything after the address is the same for both IPs; only the address differs.
        const QString tail = QStringLiteral(":443?encryption=none&security=tls&sni=cdn.example&fp=chrome"
                                            "&alpn=http%2F1.1&type=ws&host=cdn.example&path=%2Fws#n\n");
        QCOMPARE(r.out, "vless://U@1.1.1.1" + tail + "vless://U@2.2.2.2" + tail);
    }

    // Every row fails with status 2 and nothing on stdout, before any probe.
    void refusedCommandLines_data()
    {
        // message is matched as a substring of stderr, not as the whole text.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // With no arguments, usage goes to stderr with status 2. Compare helpForEveryCommand,
        // where asked-for help goes to stdout with status 0.
        QTest::newRow("no arguments") << QStringList{} << "Usage:";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command";
        QTest::newRow("parse without link") << QStringList{"parse", "hello"} << "no valid vless:// link";
        // The argument count is checked before the text is searched for a link: "a" holds none,
        // yet the count is what gets reported.
        QTest::newRow("parse extra argument") << QStringList{"parse", "a", "b"} << "exactly one TEXT";
        QTest::newRow("link without link") << QStringList{"link", "hello", "1.1.1.1"} << "no valid vless:// link";
        QTest::newRow("link without ip") << QStringList{"link", kLink} << "at least one IP";
        // Addresses: only four plain decimal octets name the host they show.
        for (const char *ip : {"300.1.1.1", "bogus", "127.0.11", "0177.0.0.1", "0x7f.0.0.1", "127.000.000.011",
                               "1.2.3.4 ", " 1.2.3.4", "1.2.3.4.", "1.2.3.-4", "+1.2.3.4"}) {
            QTest::addRow("link '%s'", ip) << QStringList{"link", kLink, "1.1.1.1", ip} << "is not a valid IP";
            QTest::addRow("probe '%s'", ip) << QStringList{"probe", kLink, ip} << "is not a valid IP";
        }
        // link takes no options at all; even a flag other commands accept is unknown here.
        QTest::newRow("link with an option") << QStringList{"link", kLink, "1.1.1.1", "--json"} << "unknown option";
        // probe needs a link and then at least one IP, checked in that order.
        QTest::newRow("probe without ip") << QStringList{"probe", kLink} << "expected TEXT and at least one IP";
        QTest::newRow("probe no link") << QStringList{"probe", "hello", "127.0.0.1"} << "no valid vless:// link";
        // Scan targets.
        const QString notTarget = QStringLiteral("is not a target");
        // "127.0.0" comes before each bad target, so the refusal is for that one entry alone. The
        // trailing-dot form itself is accepted ("127.0.6." in the lab tests), so "69.046.046." and
        // "010.1.1." are refused for their zero-padded octets. The others fail on an octet over
        // 255, whitespace, hex, letters, an empty octet, or a prefix that is empty, not a number
        // or zero-padded.
        for (const char *target : {"104.16", "69.046.046.", "010.1.1.", "127.0.0.256", "1.2.3.4 ", "0x7f.0.0",
                                   "a.b.c", "1..2", "1.2.3.4/", "1.2.3.0/x", "1.2.3.0/024"})
            QTest::addRow("scan '%s'", target) << QStringList{"scan", kLink, "127.0.0", target} << notTarget;
        // Only prefixes from /16 to /24 are taken: /25 is one bit too narrow and /15 one bit too
        // wide.
        QTest::newRow("block too small") << QStringList{"scan", kLink, "10.0.0.0/25"} << "blocks from /16 to /24";
        QTest::newRow("block too large") << QStringList{"scan", kLink, "10.0.0.0/15"} << "blocks from /16 to /24";
        QTest::newRow("block host bits") << QStringList{"scan", kLink, "104.16.1.0/22"} << "starts at 104.16.0.0/22";
        QTest::newRow("scan without target") << QStringList{"scan", kLink} << "at least one TARGET";
        QTest::newRow("scan nothing") << QStringList{"scan"} << "expected TEXT";
        QTest::newRow("scan no link") << QStringList{"scan", "hello", "127.0.0"} << "no valid vless:// link";
        // Options.
        QTest::newRow("unknown option") << QStringList{"scan", kLink, "127.0.0", "--fast"} << "unknown option '--fast'";
        QTest::newRow("unknown short") << QStringList{"scan", kLink, "127.0.0", "-x"} << "unknown option '-x'";
        // --ca is the last argument, so it has no value to take.
        QTest::newRow("value missing") << QStringList{"scan", kLink, "127.0.0", "--ca"} << "--ca needs a value";
        QTest::newRow("flag with value") << QStringList{"scan", kLink, "127.0.0", "--json=yes"} << "--json takes no value";
        // Ports run from 1 to 65535 as plain decimal. 0, 65536 and the padded "0443" are refused;
        // an empty item between two commas is shown as ''.
        QTest::newRow("port 0") << QStringList{"scan", kLink, "127.0.0", "--ports=443,0"} << "'0' is not a port";
        QTest::newRow("port 65536") << QStringList{"scan", kLink, "127.0.0", "--ports", "65536"}
                                    << "'65536' is not a port";
        QTest::newRow("port padded") << QStringList{"scan", kLink, "127.0.0", "--ports=0443"} << "'0443' is not a port";
        QTest::newRow("ports with a gap") << QStringList{"scan", kLink, "127.0.0", "--ports=443,,8443"}
                                          << "'' is not a port";
        // recheck takes no target, yet --ports is still checked for repeats.
        QTest::newRow("port twice") << QStringList{"recheck", kLink, "--ports=443,2053,443"} << "names 443 twice";
        // Seventeen ports, one past the limit of 16; the message gives both numbers.
        QTest::newRow("ports, too many") << QStringList{"scan", kLink, "127.0.0", "--ports=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17"}
                                         << "at most 16 ports, not 17";
        QTest::newRow("discover port twice") << QStringList{"discover", kLink, "127.0.0", "--ports=8443,8443"}
                                             << "names 8443 twice";
        // stability is refused unless --rounds is given as well.
        QTest::newRow("sort stability, one round") << QStringList{"scan", kLink, "127.0.0", "--sort=stability"}
                                                   << "--sort stability needs --rounds";
        // The worker count must be a whole number from 1 to 64; anything else is echoed in quotes.
        QTest::newRow("workers 0") << QStringList{"scan", kLink, "127.0.0", "--workers=0"} << "from 1 to 64";
        QTest::newRow("workers 65") << QStringList{"scan", kLink, "127.0.0", "--workers", "65"} << "from 1 to 64";
        QTest::newRow("workers word") << QStringList{"scan", kLink, "127.0.0", "--workers", "many"} << "not 'many'";
        // A leading sign is refused whether it is "-" or "+", as in the --max-delay row below.
        QTest::newRow("rounds negative") << QStringList{"scan", kLink, "127.0.0", "--rounds=-1"} << "--rounds needs";
        QTest::newRow("top 0") << QStringList{"scan", kLink, "127.0.0", "--top", "0"} << "--top needs";
        QTest::newRow("max-delay +5") << QStringList{"scan", kLink, "127.0.0", "--max-delay=+5"} << "--max-delay needs";
        QTest::newRow("connect-timeout 0") << QStringList{"scan", kLink, "127.0.0", "--connect-timeout=0"}
                                           << "--connect-timeout needs";
        // A space between number and unit is refused; durationsAsWritten covers the accepted
        // forms.
        QTest::newRow("connect-timeout without unit") << QStringList{"scan", kLink, "127.0.0", "--connect-timeout=2 s"}
                                                      << "--connect-timeout needs a duration from 1ms to 600s";
        // 601s is one second over the 600s ceiling.
        QTest::newRow("connect-timeout too long") << QStringList{"discover", kLink, "10.0.0.0/16", "--connect-timeout",
                                                                 "601s"}
                                                  << "not '601s'";
        // The unit m is not accepted.
        QTest::newRow("connect-timeout probe minutes") << QStringList{"probe", kLink, "127.0.0.1", "--connect-timeout=2m"}
                                                       << "--connect-timeout needs a duration";
        // --connects takes 0 to 4096. recheck accepts the option and refuses only its value, while
        // probe does not know it at all and quotes the whole "--connects=5" argument.
        QTest::newRow("connects negative") << QStringList{"scan", kLink, "127.0.0", "--connects=-1"}
                                           << "--connects needs a whole number from 0 to 4096, not '-1'";
        QTest::newRow("connects too many") << QStringList{"discover", kLink, "10.0.0.0/16", "--connects", "4097"}
                                           << "--connects needs a whole number from 0 to 4096";
        QTest::newRow("connects on recheck") << QStringList{"recheck", kLink, "--connects", "lots"} << "not 'lots'";
        QTest::newRow("connects on probe") << QStringList{"probe", kLink, "127.0.0.1", "--connects=5"}
                                           << "unknown option '--connects=5'";
        // --format needs -o; an unknown format lists the three that exist.
        QTest::newRow("format without file") << QStringList{"scan", kLink, "127.0.0", "--format=csv"} << "give -o FILE";
        QTest::newRow("format unknown") << QStringList{"scan", kLink, "127.0.0", "-o", "x", "--format", "xml"}
                                        << "csv, json or text";
        // --json and --links choose different stdout forms, so they cannot be used together.
        QTest::newRow("json and links") << QStringList{"scan", kLink, "127.0.0", "--json", "--links"}
                                        << "cannot be combined";
        // Files are checked before any probing. An unreadable --from or an -o whose directory is
        // missing gives status 2, just as a bad argument does.
        QTest::newRow("--from missing") << QStringList{"scan", kLink, "--from", "/nonexistent/targets"}
                                        << "cannot read '/nonexistent/targets'";
        QTest::newRow("output unwritable") << QStringList{"scan", kLink, "127.0.0", "-o", "/nonexistent/dir/out.csv"}
                                           << "cannot write '/nonexistent/dir/out.csv'";
        QTest::newRow("--ca missing") << QStringList{"probe", kLink, "127.0.0.1", "--ca", "/nonexistent.pem"}
                                      << "does not exist";
        QTest::newRow("--ca directory") << QStringList{"probe", kLink, "127.0.0.1", "--ca=/tmp"} << "is a directory";
        // Builds a probe command line whose --ca names a file written for that row alone.
        const auto withCaFile = [&](const char *name, const QByteArray &contents) {
            return QStringList{"probe", kLink, "127.0.0.1", "--ca", file(name, contents)};
        };
        QTest::newRow("--ca empty") << withCaFile("empty.pem", {}) << "is empty";
        // A file with only whitespace counts as empty too.
        QTest::newRow("--ca blank") << withCaFile("blank.pem", "\n \n") << "is empty";
        QTest::newRow("--ca not PEM") << withCaFile("text.pem", "hello\n") << "holds no PEM certificate";
        // Certificate markers around a body that holds no certificate still count as no PEM
        // certificate.
        QTest::newRow("--ca broken PEM")
            << withCaFile("broken.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")
            << "holds no PEM certificate";
        // Comment lines and blank lines count in the numbering: "# edges" is 1, "127.0.0" is 2,
        // the blank is 3, so the bad entry is reported as :4:. The trailing "# shorthand" is
        // stripped, and only '127.1' is quoted.
        QTest::newRow("bad target in --from: file and line")
            << QStringList{"scan", kLink, "--from", file("targets.txt", "# edges\n127.0.0\n\n127.1   # shorthand\n")}
            << m_dir.filePath("targets.txt") + ":4: '127.1' is not a target";
        QTest::newRow("--from a directory") << QStringList{"scan", kLink, "--from", m_dir.path()} << "is a directory";
        // "-" given both as TEXT and as --from would read standard input twice, so it is refused.
        QTest::newRow("stdin for TEXT and --from") << QStringList{"scan", "-", "--from", "-"} << "can feed only one";
        // User text is printed as it is: "%1" in it is no placeholder.
        QTest::newRow("target holding %1") << QStringList{"scan", kLink, "abc%1def"}
                                           << "'abc%1def' is not a target: use a.b.c (a /24), a.b.c.d, or a.b.c.0/N "
                                              "with N from 16 to 24";
        // A link given as a target is quoted back whole.
        QTest::newRow("link pasted as a target") << QStringList{"scan", kLink, "127.0.0", kLink}
                                                 << "'" + kLink + "' is not a target";
        // --top takes 1 to 1000000, and the "%1%2" in the value comes back unchanged.
        QTest::newRow("value holding %1") << QStringList{"scan", kLink, "127.0.0", "--top", "%1%2"}
                                          << "--top needs a whole number from 1 to 1000000, not '%1%2'";
        // The escape byte is shown as the four characters \x1b, so the echoed argument cannot act
        // on the terminal.
        QTest::newRow("control characters shown escaped") << QStringList{"scan", kLink, "127.0.0\x1b[2J"}
                                                          << "'127.0.0\\x1b[2J' is not a target";
        // A mistyped option or command gets its likely meaning.
        QTest::newRow("did you mean an option") << QStringList{"scan", kLink, "127.0.0", "--max-dealy=5"}
                                                << "unknown option '--max-dealy=5' (did you mean --max-delay)";
        // "--work" is the start of --workers and gets that suggestion rather than being taken as
        // an abbreviation.
        QTest::newRow("did you mean a prefix") << QStringList{"scan", kLink, "127.0.0", "--work", "3"}
                                               << "(did you mean --workers)";
        // Misspelled commands get a suggestion as well.
        QTest::newRow("did you mean a command") << QStringList{"sacn", kLink} << "unknown command 'sacn' (did you mean scan)";
        // Filters.
        QTest::newRow("--min-delay above --max-delay")
            << QStringList{"scan", kLink, "127.0.0", "--min-delay=50", "--max-delay=40"} << "--min-delay is above";
        // Loss is measured only over rounds, so --max-loss without --rounds is refused.
        QTest::newRow("--max-loss without --rounds") << QStringList{"scan", kLink, "127.0.0", "--max-loss", "10"}
                                                     << "--max-loss needs --rounds N";
        // Loss is a percentage: 0 to 100.
        QTest::newRow("--max-loss 101") << QStringList{"scan", kLink, "127.0.0", "--rounds=2", "--max-loss=101"}
                                        << "--max-loss needs a whole number from 0 to 100";
        // Bounds: files that never end, and more addresses than a /8 holds
        // (refused where the line crosses it, without building the list).
        QTest::newRow("--from /dev/zero") << QStringList{"scan", kLink, "--from", "/dev/zero"}
                                          << "'/dev/zero' holds more than 16 MiB";
        // The 16 MiB cap on reading applies to --ca files as well as target lists.
        QTest::newRow("--ca /dev/zero") << QStringList{"probe", kLink, "127.0.0.1", "--ca", "/dev/zero"}
                                        << "'/dev/zero' holds more than 16 MiB";
        QByteArray blocks;
        for (int i = 0; i < 600; ++i)
            blocks += QByteArray::number(i / 256 + 1) + "." + QByteArray::number(i % 256) + ".0.0/16\n";
        QTest::newRow("600 /16 blocks") << QStringList{"scan", kLink, "--from", file("blocks.txt", blocks)}
                                        << m_dir.filePath("blocks.txt")
                                               + ":257: the targets hold more than 16,646,144 addresses";
        // Repeated lines cost their reading, not a walk each: these are
        // refused at their last line at once (the walks took hours).
        QTest::newRow("a /16 named 300,000 times, then a bad line")
            << QStringList{"scan", kLink, "--from", file("repeated.txt", QByteArray("127.0.0.0/16\n").repeated(300000) + "127.1\n")}
            << m_dir.filePath("repeated.txt") + ":300001: '127.1' is not a target";
        // discover counts /24s: one /8 is 65536 of them, and the many repeats still count once.
        // The second, distinct /8 doubles the count to 131072, over the cap.
        QTest::newRow("a /8 named 300,000 times, then another /8")
            << QStringList{"discover", kLink, "--from", file("repeated8.txt", QByteArray("127.0.0.0/8\n").repeated(300000) + "126.0.0.0/8\n")}
            << "the blocks hold 131072 /24s; at most 65536";
    }
    // Every refused row must exit with 2, carry its message in stderr and leave stdout empty; on
    // failure the stream that failed is printed.
    void refusedCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }

    // --connect-timeout as people write it: with units, or bare milliseconds
    // as before it took units.
    void durationsAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        // Valid rows give the expected milliseconds; -1 marks a row that must be refused.
        QTest::addColumn<int>("ms"); // -1: refused
        QTest::newRow("seconds") << "2s" << 2000;
        QTest::newRow("fraction of seconds") << "1.25s" << 1250;
        QTest::newRow("milliseconds") << "800ms" << 800;
        QTest::newRow("bare milliseconds") << "1500" << 1500;
        // 0.001s is the smallest accepted value, exactly 1 ms.
        QTest::newRow("least") << "0.001s" << 1;
        QTest::newRow("most") << "600s" << 600000;
        // Refused: empty, zero, one over the bare maximum, inner or leading space, a sign, "1.5ms"
        // (fractional milliseconds), "1.2345s" (1234.5 ms), minutes, an exponent, an uppercase
        // unit, a unit with no number, and no digit before the point.
        for (const char *bad : {"", "0", "0ms", "600001", "2 s", " 2s", "+5", "-1", "1.5ms", "1.2345s", "2m", "1e3",
                                "2S", "s", ".5s"})
            QTest::addRow("refused '%s'", bad) << bad << -1;
    }
    void durationsAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        // The options are filled in directly instead of from argv, so only the duration parsing in
        // boundedDuration is exercised.
        cli::ParsedOptions options;
        options.add(QStringLiteral("connect-timeout"), text);
        using namespace std::chrono_literals;
        // The arguments are the name, a default of 7 ms, a minimum of 1 ms and a maximum of 600 s.
        const cli::DurationOrError d = cli::boundedDuration(options, QStringLiteral("connect-timeout"), 7ms, 1ms, 600s);
        if (ms < 0) {
            QVERIFY2(d.error.startsWith(QStringLiteral("--connect-timeout needs a duration from 1ms to 600s")),
                     qPrintable(d.error));
        } else {
            QVERIFY2(d.error.isEmpty(), qPrintable(d.error));
            QCOMPARE(d.value.count(), ms);
        }
        // With no value given, the default comes back. 7 ms matches neither bound, so the result
        // cannot be taken for a clamp.
        QCOMPARE(cli::boundedDuration({}, QStringLiteral("connect-timeout"), 7ms, 1ms, 600s).value.count(), 7);
    }

    void helpForEveryCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("first");
        // Top-level help names the command placeholder; the per-command usages below name their
        // command.
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: mosswick-scan COMMAND";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: mosswick-scan COMMAND";
        for (const char *command : {"parse", "link", "probe", "scan"}) {
            // The trailing space makes the prefix match only that exact command name.
            const QString usage = QStringLiteral("Usage: mosswick-scan %1 ").arg(QLatin1String(command));
            QTest::addRow("%s --help", command) << QStringList{command, "--help"} << usage;
            // "-h" after full arguments still prints help. For parse, these arguments would
            // otherwise be refused as one too many, so help wins over the argument checks.
            QTest::addRow("%s -h after arguments", command) << QStringList{command, kLink, "1.1.1.1", "-h"} << usage;
            QTest::addRow("help %s", command) << QStringList{"help", command} << usage;
        }
    }
    void helpForEveryCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, first);
        const Run r = runCli(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(first), qPrintable(r.out));
        // Help goes only to stdout; stderr stays empty.
        QVERIFY(r.err.isEmpty());
    }

    void versionIsOneLine()
    {
        const Run r = runCli({"--version"});
        QCOMPARE(r.code, 0);
        // The output must be exactly one line: the program name, three dot-separated numbers and a
        // newline.
        QVERIFY2(QRegularExpression("^mosswick-scan \\d+\\.\\d+\\.\\d+\n$").match(r.out).hasMatch(), qPrintable(r.out));
    }
};

// Runs with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestScanCli)
#include "test_scan_cli.moc"
