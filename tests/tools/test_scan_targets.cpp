// Targets as people write them, expanded into the addresses a scan probes.

#include "targets.h"

#include <QTemporaryFile>
#include <QTest>

using namespace mosswick::cli;

class TestScanTargets : public QObject
{
    Q_OBJECT

private slots:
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
        QList<Target> blocks;
        for (int i = 0; i < 256; ++i)
            blocks << Target{QStringLiteral("10.%1.0.0/16").arg(i), QStringLiteral("f:%1").arg(i + 1)};
        blocks << Target{"10.0.0.7", "f:257"}; // already in: still fits
        const AddressesOrError full = expandAddresses(blocks);
        QVERIFY2(full.error.isEmpty(), qPrintable(full.error));
        QCOMPARE(full.addresses.size(), kMostAddresses);
        QCOMPARE(full.addresses.at(kMostAddresses - 1), QStringLiteral("10.255.255.254"));

        blocks << Target{"11.0.0.1", "f:258"};
        QCOMPARE(expandAddresses(blocks).error.left(7), QStringLiteral("f:258: "));
    }

    void fileTargetsSkipCommentsAndBlanks()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("# my edges\r\n104.16.2\r\n\n   1.2.3.4   # the fast one\n\t#indented comment\n10.0.0.0/23\n");
        file.close();
        QString error;
        const auto targets = readTargetFile(file.fileName(), &error);
        QVERIFY(targets);
        QCOMPARE(*targets, (QStringList{"104.16.2", "1.2.3.4", "10.0.0.0/23"}));
        // Each keeps its line, for messages.
        const auto withLines = readTargets(file.fileName(), &error);
        QVERIFY(withLines);
        QCOMPARE(withLines->at(1).origin, file.fileName() + ":4");
    }
};

QTEST_GUILESS_MAIN(TestScanTargets)
#include "test_scan_targets.moc"
