// Pure helpers of the design kit: colour ramp, drift phase, latency bars,
// segmented thumb and switch knob geometry, orbit dashes.

#include "ui/aurora_math.h"
#include "ui/latency_colors.h"
#include "ui/orbit_painter.h"
#include "ui/ring_ramp.h"
#include "ui/widget_geometry.h"

#include <QTest>

using namespace mosswick;

// Table-driven checks of the pure colour, phase and geometry helpers, run without any application
// object. Each _data slot lists input rows with their expected outputs, and the matching slot
// fetches one row and compares it. blobsFollowEdges and orbitHasThirtyFiveDashes instead build
// their expectations from driftPhase or from closed-form angles.
class TestUiMath : public QObject
{
    Q_OBJECT

private slots:
    void ringRamp_data();
    void ringRamp();
    void driftPhase_data();
    void driftPhase();
    void blobsFollowEdges();
    void latencyBar_data();
    void latencyBar();
    void latencyColours_data();
    void latencyColours();
    void rank();
    void segmentedThumb_data();
    void segmentedThumb();
    void switchKnob();
    void orbitHasThirtyFiveDashes();
};

void TestUiMath::ringRamp_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("start is teal") << 0.0 << QRgb(0xFF2DD4BF);
    QTest::newRow("negative is teal") << -0.5 << QRgb(0xFF2DD4BF);
    QTest::newRow("stop 0.42 is indigo") << 0.42 << QRgb(0xFF818CF8);
    QTest::newRow("stop 0.8 is pink") << 0.8 << QRgb(0xFFF472B6);
    QTest::newRow("1 is amber") << 1.0 << QRgb(0xFFFBBF77);
    QTest::newRow("above 1 is amber") << 3.0 << QRgb(0xFFFBBF77);
    // Halfway teal -> indigo: (0x2D+0x81)/2, (0xD4+0x8C)/2, (0xBF+0xF8)/2.
    QTest::newRow("midway first span") << 0.21 << qRgba(0x57, 0xB0, 0xDC, 0xFF);
    // A quarter of the way pink -> amber.
    QTest::newRow("inside last span") << 0.85 << qRgba(0xF6, 0x85, 0xA6, 0xFF);
}

void TestUiMath::ringRamp()
{
    QFETCH(double, t);
    QFETCH(QRgb, expected);
    // Both sides are compared as hexadecimal strings, so a failure prints readable ARGB values
    // rather than decimal integers.
    QCOMPARE(QString::number(ringRampColor(t).rgba(), 16), QString::number(expected, 16));
}

void TestUiMath::driftPhase_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("expected");
    // The rows describe an eased triangle over the period: 5 of 20 is a quarter and gives 0.5, the
    // middle gives 1, and the value falls back to 0 at the full period.
    QTest::newRow("start") << 0.0 << 20.0 << 0.0;
    QTest::newRow("quarter") << 5.0 << 20.0 << 0.5;
    QTest::newRow("middle") << 10.0 << 20.0 << 1.0;
    QTest::newRow("three quarters") << 15.0 << 20.0 << 0.5;
    QTest::newRow("full period") << 20.0 << 20.0 << 0.0;
    QTest::newRow("next period") << 35.0 << 20.0 << 0.5;
    // A negative time wraps into the period: -5 of 20 behaves like 15, which mirrors 5 and gives
    // 0.5.
    QTest::newRow("negative wraps") << -5.0 << 20.0 << 0.5;
    // smoothstep(0.2) = 0.04 * 2.6
    QTest::newRow("eased") << 2.5 << 25.0 << 0.104;
}

void TestUiMath::driftPhase()
{
    QFETCH(double, t);
    QFETCH(double, period);
    QFETCH(double, expected);
    // A 1e-9 tolerance absorbs floating rounding in the easing, and the message prints the actual
    // phase when a row fails.
    QVERIFY2(qAbs(mosswick::driftPhase(t, period) - expected) < 1e-9,
             qPrintable(QString::number(mosswick::driftPhase(t, period))));
}

void TestUiMath::blobsFollowEdges()
{
    // At t = 0 disc 1 has phase 0; discs 2 and 3 start part-way through.
    const BlobGeometry small1 = blobGeometry(0, {400, 700}, 0);
    const BlobGeometry large1 = blobGeometry(0, {1000, 900}, 0);
    // The first disc gets the same centre and radius for a 400 x 700 and a 1000 x 900 scene, so at
    // phase 0 it does not depend on scene size.
    QCOMPARE(small1.centre, QPointF(40, 60));
    QCOMPARE(large1.centre, small1.centre);
    QCOMPARE(small1.radius, 130.0);

    // The second disc runs at time 7 in a 25-unit period, and its x is measured from the right
    // edge (1000 - 30). The third disc runs at 13 of 29 and is measured from the bottom edge (900
    // + 10).
    const double p2 = mosswick::driftPhase(7, 25);
    const BlobGeometry disc2 = blobGeometry(1, {1000, 900}, 0);
    QCOMPARE(disc2.centre, QPointF(1000 - 30 + 42 * p2, 380 - 34 * p2));
    QCOMPARE(disc2.radius, 150 * (1 + 0.14 * p2));
    // outer is always the drifted radius plus a fixed 64.
    QCOMPARE(disc2.outer, disc2.radius + 64);

    const double p3 = mosswick::driftPhase(13, 29);
    const BlobGeometry disc3 = blobGeometry(2, {1000, 900}, 0);
    QCOMPARE(disc3.centre, QPointF(150 + 42 * p3, 900 + 10 - 34 * p3));
}

void TestUiMath::latencyBar_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<double>("fraction");
    QTest::newRow("0 full") << 0 << 1.0;
    // The expected fractions fit 1 - delay / 700 with a floor of 0.06: 70 gives 0.9, 350 gives
    // 0.5, and 658 lands exactly on the floor.
    QTest::newRow("70") << 70 << 0.9;
    QTest::newRow("350 half") << 350 << 0.5;
    QTest::newRow("658 floor") << 658 << 0.06;
    QTest::newRow("700 floor") << 700 << 0.06;
    QTest::newRow("5000 floor") << 5000 << 0.06;
}

void TestUiMath::latencyBar()
{
    QFETCH(int, delay);
    QFETCH(double, fraction);
    QCOMPARE(latencyBarFraction(delay), fraction);
}

void TestUiMath::latencyColours_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<quint32>("colour");
    // The rows sit on both sides of each threshold: under 120 is fast, 120 to 299 is mid, 300 to
    // 600 is slow, and 601 and up is poor.
    QTest::newRow("119 fast") << 119 << 0xFF34E3B0u;
    QTest::newRow("120 mid") << 120 << 0xFF7DD3FCu;
    QTest::newRow("299 mid") << 299 << 0xFF7DD3FCu;
    QTest::newRow("300 slow") << 300 << 0xFFF5C26Bu;
    QTest::newRow("600 slow") << 600 << 0xFFF5C26Bu;
    QTest::newRow("601 poor") << 601 << 0xFFF2778Cu;
}

void TestUiMath::latencyColours()
{
    QFETCH(int, delay);
    QFETCH(quint32, colour);
    QCOMPARE(latencyColor(delay).rgba(), colour);
}

void TestUiMath::rank()
{
    // Ranks below 10 are zero-padded to two digits, and wider numbers are kept whole.
    QCOMPARE(rankText(2), QStringLiteral("02"));
    QCOMPARE(rankText(10), QStringLiteral("10"));
    QCOMPARE(rankText(100), QStringLiteral("100"));
}

void TestUiMath::segmentedThumb_data()
{
    QTest::addColumn<double>("trackWidth");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("position");
    QTest::addColumn<QRectF>("expected");
    // Track 308 x 48: inner 300 x 40 starting at (4, 4).
    QTest::newRow("first of three") << 308.0 << 3 << 0.0 << QRectF(4, 4, 100, 40);
    QTest::newRow("last of three") << 308.0 << 3 << 2.0 << QRectF(204, 4, 100, 40);
    // With two options each slot is 150 wide, so the second one starts at 4 + 150 = 154.
    QTest::newRow("second of two") << 308.0 << 2 << 1.0 << QRectF(154, 4, 150, 40);
    // A fractional position places the thumb between slots: 4 + 1.25 * 100 = 129.
    QTest::newRow("sliding between options") << 308.0 << 3 << 1.25 << QRectF(129, 4, 100, 40);
    QTest::newRow("single option fills") << 308.0 << 1 << 0.0 << QRectF(4, 4, 300, 40);
    // Positions are clamped to the range 0 to count - 1, so 7 lands on index 2 at x 204.
    QTest::newRow("index past end clamps") << 308.0 << 3 << 7.0 << QRectF(204, 4, 100, 40);
    QTest::newRow("negative index clamps") << 308.0 << 3 << -1.0 << QRectF(4, 4, 100, 40);
    // With zero options there is no slot width, and a null rectangle is expected.
    QTest::newRow("no options") << 308.0 << 0 << 0.0 << QRectF();
    // An inner width of 6 - 8 = -2 clamps to 0, so the thumb is empty and stays at x 4.
    QTest::newRow("track narrower than inset") << 6.0 << 2 << 1.0 << QRectF(4, 4, 0, 40);
}

void TestUiMath::segmentedThumb()
{
    QFETCH(double, trackWidth);
    QFETCH(int, count);
    QFETCH(double, position);
    QFETCH(QRectF, expected);
    // The track height is fixed at 48, so every row expects an inner height of 40.
    QCOMPARE(segmentedThumbRect(trackWidth, 48, count, position), expected);
}

void TestUiMath::switchKnob()
{
    // 18 px knob in a 44 x 24 track, same 3 px gap at the ends as above and below.
    QCOMPARE(switchKnobX(false), 3.0);
    // In the on state the knob sits at 44 - 3 - 18 = 23.
    QCOMPARE(switchKnobX(true), 23.0);
}

void TestUiMath::orbitHasThirtyFiveDashes()
{
    const QList<double> angles = orbitDashAngles();
    // The dashes start at twelve o'clock (-pi/2), and the last is 6.12 rad further on, which means
    // 34 steps of 0.18 rad.
    QCOMPARE(angles.size(), 35);
    QCOMPARE(angles.first(), -M_PI / 2);
    // An exact compare would fail on accumulated rounding, so the last angle is checked within
    // 1e-12.
    QVERIFY(qAbs(angles.last() - (306.0 / 50 - M_PI / 2)) < 1e-12);
}

QTEST_APPLESS_MAIN(TestUiMath)
#include "test_ui_math.moc"
