// Targets as people write them, expanded into the addresses a scan probes.

#include "targets.h"

#include <QTemporaryFile>
#include <QTest>

using namespace mosswick::cli;
using mosswick::Ipv4Block;

class TestScanTargets : public QObject
{
    Q_OBJECT

private slots:
    // A bare three-octet subnet, with or without a trailing dot, expands to hosts .1 through .254.
    // A CIDR block expands to the .1 to .254 hosts of each /24 it covers, so a /22 yields 4 × 254
    // addresses.
    void expansion_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("firstAndLast");
        QTest::newRow("subnet") << QStringList{"104.16.2"} << 254 << QStringList{"104.16.2.1", "104.16.2.254"};
        QTest::newRow("subnet with dot") << QStringList{"104.16.2."} << 254 << QStringList{"104.16.2.1", "104.16.2.254"};
        QTest::newRow("zero octets") << QStringList{"0.0.0"} << 254 << QStringList{"0.0.0.1", "0.0.0.254"};
        QTest::newRow("address") << QStringList{"1.2.3.4"} << 1 << QStringList{"1.2.3.4", "1.2.3.4"};
        QTest::newRow("a /24 block") << QStringList{"104.16.2.0/24"} << 254 << QStringList{"104.16.2.1", "104.16.2.254"};
        QTest::newRow("a /22 block") << QStringList{"104.16.0.0/22"} << 4 * 254
                                     << QStringList{"104.16.0.1", "104.16.3.254"};
        QTest::newRow("a /16 block") << QStringList{"10.9.0.0/16"} << 256 * 254 << QStringList{"10.9.0.1", "10.9.255.254"};
        QTest::newRow("block at the top") << QStringList{"255.255.254.0/23"} << 2 * 254
                                          << QStringList{"255.255.254.1", "255.255.255.254"};
        // Each address once, where it was first named.
        QTest::newRow("address then its subnet") << QStringList{"1.2.3.9", "1.2.3"} << 254
                                                 << QStringList{"1.2.3.9", "1.2.3.254"};
        QTest::newRow("subnet then its address") << QStringList{"1.2.3", "1.2.3.9", "5.5.5.5"} << 255
                                                 << QStringList{"1.2.3.1", "5.5.5.5"};
        QTest::newRow("block and a subnet inside") << QStringList{"1.2.4.0/23", "1.2.5."} << 2 * 254
                                                   << QStringList{"1.2.4.1", "1.2.5.254"};
    }
    void expansion()
    {
        QFETCH(QStringList, targets);
        QFETCH(int, count);
        QFETCH(QStringList, firstAndLast);
        const TargetsOrError t = expandTargets(targets);
        QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
        QCOMPARE(t.addresses.size(), count);
        QCOMPARE(t.addresses.first(), firstAndLast.first());
        QCOMPARE(t.addresses.last(), firstAndLast.last());
        // A set of the addresses has as many entries as the list, which proves no address appears
        // twice.
        QCOMPARE(QSet<QString>(t.addresses.cbegin(), t.addresses.cend()).size(), count);
    }

    void blocksRunOneSubnetAfterAnother()
    {
        const QStringList a = expandTargets({"104.16.0.0/23"}).addresses;
        QCOMPARE(a.mid(252, 4), (QStringList{"104.16.0.253", "104.16.0.254", "104.16.1.1", "104.16.1.2"}));
    }

    // A /8's worth is the most a scan takes, however it is written.
    void atMostWhatASlash8Holds()
    {
        // 256 /16 blocks cover a whole /8, which is 256 × 256 × 254 addresses. The second field of
        // each target is its origin, used to prefix errors.
        QList<Target> blocks;
        for (int i = 0; i < 256; ++i)
            blocks << Target{QStringLiteral("10.%1.0.0/16").arg(i), QStringLiteral("f:%1").arg(i + 1)};
        // An address already covered adds nothing, so it does not count against the limit.
        blocks << Target{"10.0.0.7", "f:257"}; // already in: still fits
        const AddressesOrError full = expandAddresses(blocks);
        QVERIFY2(full.error.isEmpty(), qPrintable(full.error));
        // The full /8 lands exactly on kMostAddresses.
        QCOMPARE(full.addresses.size(), kMostAddresses);
        // The last block's walk ends at 10.255.255.254.
        QCOMPARE(full.addresses.at(kMostAddresses - 1), QStringLiteral("10.255.255.254"));

        // One new address past the limit fails. The error starts with the origin of the target
        // that overflowed it.
        blocks << Target{"11.0.0.1", "f:258"};
        QCOMPARE(expandAddresses(blocks).error.left(7), QStringLiteral("f:258: "));
    }

    // Blocks on /N bounds nest or lie apart: one inside a block named before
    // adds nothing and is dropped unwalked; one around earlier blocks stays.
    void repeatedBlocksAddNothing_data()
    {
        QTest::addColumn<QList<Ipv4Block>>("blocks");
        QTest::addColumn<QList<Ipv4Block>>("added");
        QTest::addColumn<qint64>("subnets");
        const Ipv4Block slash8{0x0a000000, 8}, slash16{0x0a010000, 16}, slash24{0x0a010200, 24};
        // A million copies of one /8 keep one block and count its 65536 /24 subnets once, so
        // subnetCount counts distinct subnets, not the blocks listed.
        QTest::newRow("one /8 a million times") << QList<Ipv4Block>(1000000, slash8) << QList<Ipv4Block>{slash8}
                                                << qint64(65536);
        // The /16 and /24 lie inside the /8 named first, so both are dropped, repeats included.
        QTest::newRow("inside after around") << QList<Ipv4Block>{slash8, slash16, slash24, slash16}
                                             << QList<Ipv4Block>{slash8} << qint64(65536);
        // The /16 is kept although it holds the earlier /24. subnetsOf(kept) still yields 256, so
        // the shared /24 is counted once.
        QTest::newRow("around after inside") << QList<Ipv4Block>{slash24, slash16, slash24}
                                             << QList<Ipv4Block>{slash24, slash16} << qint64(256);
        // The two /24s sit side by side, and the first /23 covers both, so it is kept yet adds
        // none. The second /23 lies apart and adds 2, for 4 in all.
        QTest::newRow("neighbours") << QList<Ipv4Block>{slash24, {0x0a010300, 24}, {0x0a010200, 23}, {0x0a010000, 23}}
                                    << QList<Ipv4Block>{slash24, {0x0a010300, 24}, {0x0a010200, 23}, {0x0a010000, 23}}
                                    << qint64(4);
        QTest::newRow("apart") << QList<Ipv4Block>{{0x0b000000, 16}, slash16, {0x0b000000, 16}}
                               << QList<Ipv4Block>{{0x0b000000, 16}, slash16} << qint64(512);
    }
    void repeatedBlocksAddNothing()
    {
        QFETCH(QList<Ipv4Block>, blocks);
        QFETCH(QList<Ipv4Block>, added);
        QFETCH(qint64, subnets);
        const QList<Ipv4Block> kept = newBlocksOnly(blocks);
        QCOMPARE(kept.size(), added.size());
        for (qsizetype i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i].network, added[i].network);
            QCOMPARE(kept[i].prefix, added[i].prefix);
        }
        QCOMPARE(subnetCount(blocks), subnets);
        // The kept blocks yield exactly as many subnets as the full list counts, so dropping
        // blocks loses no subnet.
        QCOMPARE(qint64(subnetsOf(kept).size()), subnets);
    }

    // Targets named again and again: each address once, where first named,
    // and the work bounded by the targets and the addresses they hold.
    void repeatedTargetsExpandOnce()
    {
        QList<Target> targets{{"127.1.2.3", {}}};
        for (int i = 0; i < 100000; ++i)
            for (const char *text : {"127.0.0.0/16", "127.0.5", "127.0.5.9", "127.1.2.3", "127.1.0.0/16", "127.1.2.0/24"})
                targets << Target{text, {}};
        qint64 looks = 0;
        const AddressesOrError expanded = expandAddresses(targets, &looks);
        QVERIFY2(expanded.error.isEmpty(), qPrintable(expanded.error));
        QCOMPARE(expanded.addresses.size(), 2 * 65024); // 127.1.2.3 lies in 127.1.0.0/16
        // Each block walked once, a single address looked at each time named
        // (walking every block each time looked 13 billion times).
        QCOMPARE(looks, 2 * 65024 + 2 * 100000 + 1);
        QCOMPARE(expanded.addresses.at(0), QStringLiteral("127.1.2.3"));
        QCOMPARE(expanded.addresses.at(1), QStringLiteral("127.0.0.1"));
        QCOMPARE(expanded.addresses.at(65024), QStringLiteral("127.0.255.254"));
        QCOMPARE(expanded.addresses.at(65025), QStringLiteral("127.1.0.1"));
        QCOMPARE(expanded.addresses.at(2 * 65024 - 1), QStringLiteral("127.1.255.254"));
    }

    void fileTargetsSkipCommentsBlanksAndRepeats()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        // The file mixes CRLF and LF endings, blank lines, leading whitespace, whole-line and
        // trailing # comments, a tab-indented comment, and repeats.
        file.write("# my edges\r\n104.16.2\r\n\n   1.2.3.4   # the fast one\n\t#indented comment\n10.0.0.0/23\n"
                   "1.2.3.4\n104.16.2 # again\n");
        file.close();
        QString error;
        const auto targets = readTargetFile(file.fileName(), &error);
        QVERIFY(targets);
        // The repeats on later lines vanish, leaving three targets in the order first named.
        QCOMPARE(*targets, (QStringList{"104.16.2", "1.2.3.4", "10.0.0.0/23"}));
        // Each keeps its line (where first named), for messages.
        const auto withLines = readTargets(file.fileName(), &error);
        QVERIFY(withLines);
        QCOMPARE(withLines->at(1).origin, file.fileName() + ":4");
    }
};

QTEST_GUILESS_MAIN(TestScanTargets)
#include "test_scan_targets.moc"
