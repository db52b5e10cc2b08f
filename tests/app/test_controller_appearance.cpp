// Effect flags, presets, the frame-rate cap and its channel to the host.

#include "controller_fixture.h"

#include "app/effect_switches.h"
#include "app/fps.h"
#include "app/method_channel.h"

#include <QFile>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

class TestControllerAppearance : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { MethodChannels::instance().setHandler(kFpsChannel, {}); }

    void presets_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QVariantMap>("then");
        QTest::addColumn<QString>("expected");
        QTest::newRow("original by default") << "" << QVariantMap{} << "original";
        QTest::newRow("balanced") << "balanced" << QVariantMap{} << "balanced";
        QTest::newRow("lite rows take no part") << "balanced" << QVariantMap{{"liteRows", false}} << "balanced";
        QTest::newRow("one flag off the preset") << "balanced" << QVariantMap{{"glowBlur", true}} << "custom";
        QTest::newRow("flags one by one reach a preset")
            << "" << QVariantMap{{"anim", false}, {"buttonFlow", false}, {"richShadows", false}, {"glowBlur", false}, {"halfRes", true}}
            << "balanced";
        QTest::newRow("performance") << "performance" << QVariantMap{} << "performance";
        QTest::newRow("unknown preset") << "turbo" << QVariantMap{} << "original";
    }
    void presets()
    {
        QFETCH(QString, preset);
        QFETCH(QVariantMap, then);
        Fixture f;
        AppController &c = f.make();
        if (!preset.isEmpty())
            c.applyPreset(preset);
        if (!then.isEmpty())
            c.setFx(then);
        QTEST(c.uiPreset(), "expected");
    }

    void unknownPresetChangesNothing()
    {
        Fixture f;
        AppController &c = f.make();
        QSignalSpy changed(&c, &AppController::changed);
        c.applyPreset("turbo");
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QFile::exists(f.prefsPath()));
    }

    void effectWritesAndSwitches()
    {
        Fixture f;
        AppController &c = f.make();
        c.setFx({{"liteRows", false}});
        c.applyPreset("performance");
        QVERIFY(!c.fxLiteRows()); // presets leave it alone
        QVERIFY(!globalRichShadows());
        QVERIFY(!globalLiteRows());
        QCOMPARE(QByteArray::fromStdString(f.prefs().dump()),
                 QByteArray(R"({"aurora_anim":false,"fx_blobs":false,"fx_washes":false,"fx_dock_blur":false,)"
                            R"("fx_button_flow":false,"fx_ring_glow":false,"fx_row_anim":false,"fx_rich_shadows":false,)"
                            R"("fx_glow_blur":false,"fx_half_res":true,"fx_lite_rows":false})"));
        c.setFx({{"rowAnimations", true}, {"richShadows", true}});
        QVERIFY(c.fxRowAnim());
        QVERIFY(globalRichShadows());

        // What was saved loads back.
        Fixture g;
        QFile::copy(f.prefsPath(), g.prefsPath());
        AppController &d = g.make();
        QCOMPARE(d.fx(), c.fx());
    }

    void fpsLimitWithoutHandler()
    {
        Fixture f;
        AppController &c = f.make();
        c.setFpsLimit(60);
        QCOMPARE(c.fpsLimit(), 60);
        QCOMPARE(QByteArray::fromStdString(f.prefs().dump()), QByteArray(R"({"fps_limit":60})"));
        QTest::qWait(20); // the failed call is absorbed
        QVERIFY(f.toasts.isEmpty());
    }

    void fpsLimitReachesHost()
    {
        QList<std::pair<QString, QVariantMap>> calls;
        MethodChannels::instance().setHandler(kFpsChannel, [&](QString method, QVariantMap args) -> QCoro::Task<QVariant> {
            calls.append({method, args});
            co_return QVariant();
        });
        Fixture f;
        AppController &c = f.make();
        c.setFpsLimit(30);
        QVERIFY(calls.isEmpty()); // not awaited: the reply comes later
        c.setFpsLimit(0);
        QTRY_COMPARE(calls.size(), 2);
        QCOMPARE(calls[0].first, QStringLiteral("set"));
        QCOMPARE(calls[0].second, (QVariantMap{{"fps", 30}}));
        QCOMPARE(calls[1].second, (QVariantMap{{"fps", 0}}));
    }

    void channelErrorsReachCallerButNotApplyFps()
    {
        MethodChannels::instance().setHandler(kFpsChannel, [](QString, QVariantMap) -> QCoro::Task<QVariant> {
            throw ChannelError("host refused");
            co_return QVariant();
        });
        // QCoro's waitFor does not pass exceptions on, so catch inside a coroutine.
        const auto threw = []() -> QCoro::Task<bool> {
            try {
                auto call = MethodChannels::instance().invoke(kFpsChannel, kFpsSetMethod, {});
                co_await call;
            } catch (const ChannelError &) {
                co_return true;
            }
            co_return false;
        };
        QVERIFY(QCoro::waitFor(threw()));
        QCoro::waitFor(applyFpsLimit(60)); // absorbed
        MethodChannels::instance().setHandler(kFpsChannel, {});
        QCoro::waitFor(applyFpsLimit(60)); // no handler: absorbed too
    }
};

QTEST_GUILESS_MAIN(TestControllerAppearance)
#include "test_controller_appearance.moc"
