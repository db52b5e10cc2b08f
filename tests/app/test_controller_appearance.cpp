// Effect flags, presets, and the frame-rate cap on its way to the window.

#include "controller_fixture.h"

#include "app/effect_switches.h"

#include <QFile>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

class TestControllerAppearance : public QObject
{
    Q_OBJECT

private slots:
    void presets_data()
    {
        // The preset applied by its key, as command lines name it (empty: none).
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QVariantMap>("then");
        QTest::addColumn<Preset>("expected");
        QTest::newRow("original by default") << "" << QVariantMap{} << Preset::Original;
        QTest::newRow("balanced") << "balanced" << QVariantMap{} << Preset::Balanced;
        QTest::newRow("lite rows take no part") << "balanced" << QVariantMap{{"liteRows", false}} << Preset::Balanced;
        QTest::newRow("one flag off the preset") << "balanced" << QVariantMap{{"glowBlur", true}} << Preset::Custom;
        QTest::newRow("flags one by one reach a preset")
            << "" << QVariantMap{{"anim", false}, {"buttonFlow", false}, {"richShadows", false}, {"glowBlur", false}, {"halfRes", true}}
            << Preset::Balanced;
        QTest::newRow("performance") << "performance" << QVariantMap{} << Preset::Performance;
        QTest::newRow("unknown preset") << "turbo" << QVariantMap{} << Preset::Original;
    }
    void presets()
    {
        QFETCH(QString, preset);
        QFETCH(QVariantMap, then);
        Fixture f;
        AppController &c = f.make();
        if (!preset.isEmpty())
            c.appearance()->applyPreset(preset);
        if (!then.isEmpty())
            c.appearance()->setFx(then);
        QTEST(c.appearance()->preset(), "expected");
        // Custom is no preset to apply: nothing changes.
        const FxFlags before = c.appearance()->fx();
        c.appearance()->applyPreset(Preset::Custom);
        QCOMPARE(c.appearance()->fx(), before);
    }

    void unknownPresetChangesNothing()
    {
        Fixture f;
        AppController &c = f.make();
        QSignalSpy changed(c.appearance(), &Appearance::changed);
        c.appearance()->applyPreset("turbo");
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QFile::exists(f.prefsPath()));
    }

    void effectWritesAndSwitches()
    {
        Fixture f;
        AppController &c = f.make();
        c.appearance()->setFx({{"liteRows", false}});
        c.appearance()->applyPreset("performance");
        QVERIFY(!c.appearance()->liteRows()); // presets leave it alone
        QVERIFY(!globalRichShadows());
        QVERIFY(!globalLiteRows());
        QCOMPARE(QByteArray::fromStdString(f.prefs().dump()),
                 QByteArray(R"({"aurora_anim":false,"fx_blobs":false,"fx_washes":false,"fx_dock_blur":false,)"
                            R"("fx_button_flow":false,"fx_ring_glow":false,"fx_row_anim":false,"fx_rich_shadows":false,)"
                            R"("fx_glow_blur":false,"fx_half_res":true,"fx_lite_rows":false})"));
        c.appearance()->setFx({{"rowAnimations", true}, {"richShadows", true}});
        QVERIFY(c.appearance()->rowAnimations());
        QVERIFY(globalRichShadows());

        // What was saved loads back.
        Fixture g;
        QFile::copy(f.prefsPath(), g.prefsPath());
        AppController &d = g.make();
        QCOMPARE(d.appearance()->fx(), c.appearance()->fx());
    }

    void fpsLimitWithoutHost()
    {
        Fixture f;
        AppController &c = f.make();
        c.appearance()->setFpsLimit(60);
        QCOMPARE(c.appearance()->fpsLimit(), 60);
        QCOMPARE(QByteArray::fromStdString(f.prefs().dump()), QByteArray(R"({"fps_limit":60})"));
        QVERIFY(f.toasts.isEmpty());
    }

    void fpsCapReachesHost_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("applied");
        QTest::newRow("30") << 30 << 30;
        QTest::newRow("60") << 60 << 60;
        QTest::newRow("max") << 0 << 0;
        QTest::newRow("not a cap") << 45 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void fpsCapReachesHost()
    {
        QFETCH(int, asked);
        QFETCH(int, applied);
        struct Host : FrameRateHost {
            QList<FpsCap> caps;
            void setFrameRateCap(FpsCap cap) override { caps.append(cap); }
        } host;
        Fixture f;
        AppController &c = f.make();
        c.appearance()->setFrameRateHost(&host); // the stored cap goes first
        c.appearance()->setFpsLimit(asked);
        QCOMPARE(host.caps, (QList<FpsCap>{FpsCap::max, FpsCap(applied)}));
        QCOMPARE(c.appearance()->fpsLimit(), applied);
        QCOMPARE(f.prefs()["fps_limit"].get<int>(), applied);
        c.appearance()->setFrameRateHost(nullptr);
    }

    void fpsOptions()
    {
        Fixture f;
        AppController &c = f.make();
        const QList<int> caps{0, 60, 30}; // "Max", "60", "30"
        for (int i = 0; i < caps.size(); ++i) {
            c.appearance()->chooseFpsOption(i);
            QCOMPARE(c.appearance()->fpsLimit(), caps[i]);
            QCOMPARE(c.appearance()->fpsOption(), i);
        }
        c.appearance()->chooseFpsOption(3); // no such option
        QCOMPARE(c.appearance()->fpsLimit(), 30);
    }
};

QTEST_GUILESS_MAIN(TestControllerAppearance)
#include "test_controller_appearance.moc"
