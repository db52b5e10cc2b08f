// Blocks as people write them, and the order discovery samples them in.

#include "engine/discovery_sampling.h"

#include <QSet>
#include <QTest>

using namespace mosswick;

class TestDiscoverySampling : public QObject
{
    Q_OBJECT

private slots:
    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");  // first /24, or empty when refused
        QTest::addColumn<int>("subnets");
        QTest::addColumn<QString>("error"); // part of the message
        QTest::newRow("a /24 by its prefix") << "104.16.3" << "104.16.3.0/24" << 1 << "";
        QTest::newRow("with the final dot") << "104.16.3." << "104.16.3.0/24" << 1 << "";
        QTest::newRow("/24") << "104.16.3.0/24" << "104.16.3.0/24" << 1 << "";
        QTest::newRow("/20") << "104.16.16.0/20" << "104.16.16.0/24" << 16 << "";
        QTest::newRow("/8, the largest") << "104.0.0.0/8" << "104.0.0.0/24" << 65536 << "";
        QTest::newRow("the last block of all") << "255.255.255.0/24" << "255.255.255.0/24" << 1 << "";
        QTest::newRow("/7 is too large") << "104.0.0.0/7" << "" << 0 << "is larger than a /8";
        QTest::newRow("/0") << "0.0.0.0/0" << "" << 0 << "is larger than a /8";
        QTest::newRow("/25 is below a /24") << "104.16.3.0/25" << "" << 0 << "is smaller than a /24";
        QTest::newRow("host bits") << "104.16.3.0/16" << "" << 0 << "host bits set: the block starts at 104.16.0.0/16";
        QTest::newRow("host bits in the last octet") << "104.16.3.1/24" << "" << 0 << "host bits set";
        QTest::newRow("one address is not a block") << "104.16.3.7" << "" << 0 << "is not a block";
        QTest::newRow("shorthand") << "104.16" << "" << 0 << "is not a block";
        QTest::newRow("leading zero") << "104.016.3" << "" << 0 << "is not a block";
        QTest::newRow("hex") << "0x68.16.0.0/16" << "" << 0 << "is not a block";
        QTest::newRow("prefix with a sign") << "104.16.0.0/+16" << "" << 0 << "is not a block";
        QTest::newRow("prefix with a leading zero") << "104.16.0.0/016" << "" << 0 << "is not a block";
        QTest::newRow("no prefix after the slash") << "104.16.0.0/" << "" << 0 << "is not a block";
    }
    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(int, subnets);
        QFETCH(QString, error);
        const BlockOrError parsed = parseBlock(text);
        QCOMPARE(parsed.block.has_value(), !first.isEmpty());
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
        if (!parsed.block)
            return;
        const QList<quint32> all = subnetsOf({*parsed.block});
        QCOMPARE(all.size(), subnets);
        QCOMPARE(subnetName(all.first()), first);
        // Consecutive /24s, none past the block's end.
        QCOMPARE(all.last() - all.first(), quint32(subnets - 1) << 8);
    }

    void overlappingBlocksGiveEachSubnetOnce()
    {
        const QList<quint32> subnets = subnetsOf(
            {*parseBlock("10.1.2").block, *parseBlock("10.1.0.0/22").block, *parseBlock("10.1.3.0/24").block});
        QStringList names;
        for (quint32 s : subnets)
            names << subnetName(s);
        QCOMPARE(names, (QStringList{"10.1.2.0/24", "10.1.0.0/24", "10.1.1.0/24", "10.1.3.0/24"}));
    }

    // Each pass holds every /24 exactly once, in an order of its own; the
    // hosts of a /24 differ from pass to pass and are never .0 or .255.
    void passesCoverEverySubnetOncePerSample_data()
    {
        QTest::addColumn<int>("perSubnet");
        QTest::newRow("two samples") << 2;
        QTest::newRow("five samples") << 5;
        QTest::newRow("every host") << 254;
    }
    void passesCoverEverySubnetOncePerSample()
    {
        QFETCH(int, perSubnet);
        const QList<quint32> subnets = subnetsOf({*parseBlock("100.64.0.0/16").block});
        QRandomGenerator random(7);
        const QList<QList<SampleSlot>> passes = samplingPasses(subnets, perSubnet, random);
        QCOMPARE(passes.size(), perSubnet);

        QHash<quint32, QSet<int>> hosts;
        QList<quint32> previousOrder;
        for (const QList<SampleSlot> &pass : passes) {
            QList<quint32> order;
            for (const SampleSlot &slot : pass) {
                order << slot.subnet;
                QVERIFY(slot.host >= 1 && slot.host <= 254);
                QVERIFY2(!hosts[slot.subnet].contains(slot.host), qPrintable(slot.address()));
                hosts[slot.subnet].insert(slot.host);
                QCOMPARE(slot.address().section(u'.', 0, 2) + ".0/24", subnetName(slot.subnet));
            }
            QList<quint32> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, subnets); // each /24 once
            QVERIFY(order != subnets);      // shuffled
            QVERIFY(order != previousOrder); // anew for each pass
            previousOrder = order;
        }
        // No two neighbouring /24s back to back more often than chance.
        int neighbours = 0;
        for (qsizetype i = 1; i < passes[0].size(); ++i)
            neighbours += qAbs(qint64(passes[0][i].subnet) - qint64(passes[0][i - 1].subnet)) == 256 ? 1 : 0;
        QVERIFY2(neighbours < 10, qPrintable(QString::number(neighbours)));
    }
};

QTEST_GUILESS_MAIN(TestDiscoverySampling)
#include "test_discovery_sampling.moc"
