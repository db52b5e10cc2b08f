// Effect flags, presets, and the frame-rate cap on its way to the window.

#include "controller_fixture.h"

#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

// Tests of the Appearance part of AppController: presets, per-flag signals and saving, and the
// frame-rate cap.
class TestControllerAppearance : public QObject
{
    Q_OBJECT

private slots:
    void presets_data()
    {
        // The preset applied by its key, as command lines name it (empty: none).
        QTest::addColumn<QString>("preset");
        // Flag properties to set by name after the preset, applied in the map's key order.
        QTest::addColumn<QVariantMap>("then");
        QTest::addColumn<Preset>("expected");
        QTest::newRow("original by default") << "" << QVariantMap{} << Preset::Original;
        QTest::newRow("balanced") << "balanced" << QVariantMap{} << Preset::Balanced;
        // liteRows belongs to no preset, so switching it off leaves Balanced in place.
        QTest::newRow("lite rows take no part") << "balanced" << QVariantMap{{"liteRows", false}} << Preset::Balanced;
        QTest::newRow("one flag off the preset") << "balanced" << QVariantMap{{"glowBlur", true}} << Preset::Custom;
        // Starting from Original, these five flag changes land exactly on Balanced's flags, so the
        // reported preset follows the flags and not only applyPreset.
        QTest::newRow("flags one by one reach a preset")
            << "" << QVariantMap{{"anim", false}, {"buttonFlow", false}, {"richShadows", false}, {"glowBlur", false}, {"halfRes", true}}
            << Preset::Balanced;
        QTest::newRow("performance") << "performance" << QVariantMap{} << Preset::Performance;
        // An unknown key is ignored, and the defaults stay Original.
        QTest::newRow("unknown preset") << "turbo" << QVariantMap{} << Preset::Original;
    }
    // Each row builds a fresh controller and preferences folder, so rows cannot affect each other.
    void presets()
    {
        QFETCH(QString, preset);
        QFETCH(QVariantMap, then);
        Fixture f;
        AppController &c = f.make();
        if (!preset.isEmpty())
            c.appearance()->applyPreset(preset);
        for (auto it = then.cbegin(); it != then.cend(); ++it)
            QVERIFY(c.appearance()->setProperty(qPrintable(it.key()), it.value()));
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
        QSignalSpy changed(c.appearance(), &Appearance::presetChanged);
        QSignalSpy anim(c.appearance(), &Appearance::animChanged);
        c.appearance()->applyPreset("turbo");
        QCOMPARE(changed.size(), 0);
        QCOMPARE(anim.size(), 0);
        // Nothing changed, so no preferences file is written.
        QVERIFY(!QFile::exists(f.prefsPath()));
    }

    void effectWritesAndSwitches()
    {
        Fixture f;
        AppController &c = f.make();
        c.appearance()->setLiteRows(false);
        c.appearance()->applyPreset("performance");
        QVERIFY(!c.appearance()->liteRows()); // presets leave it alone
        QVERIFY(!c.appearance()->richShadows());
        // The whole saved file is compared as text, so key order and the lite-rows value both
        // matter; performance turns every effect off except half resolution.
        QCOMPARE(QByteArray::fromStdString(f.prefs().dump()),
                 QByteArray(R"({"aurora_anim":false,"fx_blobs":false,"fx_washes":false,"fx_dock_blur":false,)"
                            R"("fx_button_flow":false,"fx_ring_glow":false,"fx_row_anim":false,"fx_rich_shadows":false,)"
                            R"("fx_glow_blur":false,"fx_half_res":true,"fx_lite_rows":false})"));
        c.appearance()->setRowAnimations(true);
        c.appearance()->setRichShadows(true);
        QVERIFY(c.appearance()->rowAnimations());
        QVERIFY(c.appearance()->richShadows());

        // What was saved loads back.
        Fixture g;
        // Copying the first folder's file into a fresh one makes the second controller start from
        // exactly what the first one saved.
        QFile::copy(f.prefsPath(), g.prefsPath());
        AppController &d = g.make();
        QCOMPARE(d.appearance()->fx(), c.appearance()->fx());
    }

    // Each flag is a property of its own: flipping one saves it and tells the
    // views through its own signal, and no other flag's.
    void eachFlagHasItsOwnSignal()
    {
        Fixture f;
        AppController &c = f.make();
        Appearance *a = c.appearance();
        QList<QMetaProperty> flags;
        // Only bool properties declared by Appearance itself count as flags; inherited ones lie
        // below propertyOffset.
        for (int i = a->metaObject()->propertyOffset(); i < a->metaObject()->propertyCount(); ++i)
            if (a->metaObject()->property(i).metaType() == QMetaType::fromType<bool>())
                flags.append(a->metaObject()->property(i));
        // Eleven flags, matching the eleven booleans in the saved file above.
        QCOMPARE(flags.size(), 11);
        for (const QMetaProperty &flag : std::as_const(flags)) {
            // New spies for every round, so counts from one round do not leak into the next;
            // shared_ptr lets the list hold spies that cannot be copied.
            QList<std::shared_ptr<QSignalSpy>> spies;
            for (const QMetaProperty &any : std::as_const(flags))
                spies.append(std::make_shared<QSignalSpy>(a, any.notifySignal()));
            const bool before = flag.read(a).toBool();
            QVERIFY(flag.write(a, !before));
            QCOMPARE(flag.read(a).toBool(), !before);
            QVERIFY(flag.write(a, !before)); // the same value again tells nobody
            for (qsizetype i = 0; i < flags.size(); ++i)
                QCOMPARE(spies.at(i)->size(), flags.at(i).name() == flag.name() ? 1 : 0);
            const Json saved = f.prefs();
            // After one flip, all eleven flags are in the file as booleans, not only the one that
            // changed.
            QCOMPARE(std::count_if(saved.begin(), saved.end(), [](const Json &v) { return v.is_boolean(); }), 11);
            // Restores the flag, so the next round starts from the same state.
            QVERIFY(flag.write(a, before));
        }
    }

    void presetSignalOnlyWhenThePresetChanges()
    {
        Fixture f;
        AppController &c = f.make();
        QSignalSpy preset(c.appearance(), &Appearance::presetChanged);
        c.appearance()->setLiteRows(false); // no preset sets it
        QCOMPARE(preset.size(), 0);
        c.appearance()->setAnim(false);
        QCOMPARE(preset.size(), 1); // Original became Custom
        c.appearance()->applyPreset(Preset::Balanced);
        QCOMPARE(preset.size(), 2);
        // Applying the preset already in force emits nothing.
        c.appearance()->applyPreset(Preset::Balanced);
        QCOMPARE(preset.size(), 2);
    }

    void fpsLimitWithoutHost()
    {
        Fixture f;
        AppController &c = f.make();
        c.appearance()->setFpsLimit(60);
        QCOMPARE(c.appearance()->fpsLimit(), 60);
        // With no host attached, the cap is still stored, and fps_limit is the only key written.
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
        // Only 30, 60 and 0 are accepted; 45 and -1 both end as 0, the same as the max row.
        QTest::newRow("not a cap") << 45 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void fpsCapReachesHost()
    {
        QFETCH(int, asked);
        QFETCH(int, applied);
        // A local host that records every cap it is handed, in order.
        struct Host : FrameRateHost {
            QList<FpsCap> caps;
            void setFrameRateCap(FpsCap cap) override { caps.append(cap); }
        } host;
        Fixture f;
        AppController &c = f.make();
        c.appearance()->setFrameRateHost(&host); // the stored cap goes first
        c.appearance()->setFpsLimit(asked);
        // Two caps in order: the stored one on attaching, then the one just asked for after it is
        // mapped to an accepted value.
        QCOMPARE(host.caps, (QList<FpsCap>{FpsCap::max, FpsCap(applied)}));
        QCOMPARE(c.appearance()->fpsLimit(), applied);
        QCOMPARE(f.prefs()["fps_limit"].get<int>(), applied);
        // Detaches the local host before it is destroyed at the end of the function.
        c.appearance()->setFrameRateHost(nullptr);
    }

    void fpsOptions()
    {
        Fixture f;
        AppController &c = f.make();
        const QList<int> caps{0, 60, 30}; // "Max", "60", "30"
        for (int i = 0; i < caps.size(); ++i) {
            // Option indexes map to caps in menu order: 0 is uncapped, 1 is 60, 2 is 30.
            c.appearance()->chooseFpsOption(i);
            QCOMPARE(c.appearance()->fpsLimit(), caps[i]);
            QCOMPARE(c.appearance()->fpsOption(), i);
        }
        c.appearance()->chooseFpsOption(3); // no such option
        // An out-of-range index keeps the last valid choice, 30.
        QCOMPARE(c.appearance()->fpsLimit(), 30);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestControllerAppearance)
#include "test_controller_appearance.moc"
