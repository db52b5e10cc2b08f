// How a download's outcome reads on the command line and in a link's name:
// a speed only when bytes were measured, never a rounded-away zero.

#include "speed_test.h"

#include <QTest>

using namespace mosswick;
using namespace mosswick::cli;

// Lets DownloadResult serve as a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(mosswick::DownloadResult)

class TestSpeedText : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data()
    {
        QTest::addColumn<DownloadResult>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("countsAtOne"); // meets --min-speed 1
        DownloadResult fast{.ip = "a", .ok = true, .bytes = 30'000'000, .mbPerSecond = 12.345};
        DownloadResult cut{.ip = "a", .ok = true, .bytes = 2000, .mbPerSecond = 1.5, .cutByTimeLimit = true};
        DownloadResult trickle{.ip = "a", .ok = true, .bytes = 15, .mbPerSecond = 0.00001, .cutByTimeLimit = true};
        DownloadResult nothing{.ip = "a", .failure = ProbeFailure::downloadFailed,
                               .failureDetail = "no body byte within 1 s"};
        // 12.345 reads as 12.3 with one decimal, while the 1.5 below reads as 1.50. The tag is the
        // same figure without the space.
        QTest::newRow("measured") << fast << "12.3 MB/s" << "12.3MB/s" << true;
        QTest::newRow("cut") << cut << "1.50 MB/s (cut by the time limit)" << "1.50MB/s" << true;
        // 0.00001 MB/s shows as <0.01 rather than a rounded 0.00, and it falls short of
        // --min-speed 1.
        QTest::newRow("a trickle") << trickle << "<0.01 MB/s (cut by the time limit)" << "<0.01MB/s" << false;
        // A failed download has no speed: the text gives the reason and the tag is empty.
        QTest::newRow("no body") << nothing << "speed failed: download failed: no body byte within 1 s" << ""
                                 << false;
    }
    void outcomes()
    {
        QFETCH(DownloadResult, result);
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QFETCH(bool, countsAtOne);
        QCOMPARE(speedText(result), text);
        QCOMPARE(speedTag(result), tag);
        QCOMPARE(meetsMinSpeed(result, 1), countsAtOne);
    }
};

QTEST_GUILESS_MAIN(TestSpeedText)
#include "test_speed_text.moc"
