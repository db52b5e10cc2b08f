// The window's language: which catalogue a locale gets, the choice kept in the
// preferences, and a live switch that words the parts' texts again.

#include "app/language_catalogues.h"
#include "controller_fixture.h"

#include <QGuiApplication>
#include <QSignalSpy>

using namespace mosswick;
using namespace mosswick::testing;

class TestUiLanguage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Each test starts from the source texts, laid out left to right.
        if (fixture.controller)
            fixture.controller->language()->choose(UiLanguage::English);
        fixture.controller.reset();
    }

    void catalogueForLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("Persian, Iran") << "fa_IR" << "fa";
        QTest::newRow("Persian, Afghanistan") << "fa_AF" << "fa";
        QTest::newRow("Chinese, China") << "zh_CN" << "zh_CN";
        QTest::newRow("Chinese, Singapore") << "zh_SG" << "zh_CN";
        QTest::newRow("Chinese, Taiwan (traditional)") << "zh_TW" << "en";
        QTest::newRow("English") << "en_US" << "en";
        QTest::newRow("C") << "C" << "en";
        QTest::newRow("German, no catalogue") << "de_DE" << "en";
    }
    void catalogueForLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QCOMPARE(catalogueCodeFor(QLocale(locale)), code);
    }

    void everyCatalogueIsBuiltIn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("ready");
        QTest::newRow("fa") << "fa" << "آماده";
        QTest::newRow("zh_CN") << "zh_CN" << "就绪";
        QTest::newRow("en") << "en" << "Ready";
    }
    void everyCatalogueIsBuiltIn()
    {
        QFETCH(QString, code);
        QFETCH(QString, ready);
        LanguageCatalogues catalogues;
        QVERIFY(catalogues.load(code));
        QCOMPARE(catalogues.translate("ScanView", "Ready"), ready);
    }

    void choiceIsRemembered()
    {
        AppController &c = fixture.make();
        QSignalSpy changed(c.language(), &UiLanguage::changed);
        c.language()->choose(UiLanguage::Chinese);
        QCOMPARE(changed.count(), 1);
        c.language()->choose(UiLanguage::Chinese); // the same again changes nothing
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QString::fromStdString(fixture.prefs().value("language", std::string())), QStringLiteral("zh_CN"));
        QCOMPARE(c.language()->code(), QStringLiteral("zh_CN"));
        UiLanguage again(PrefsStore(fixture.prefsPath()));
        QCOMPARE(again.choice(), int(UiLanguage::Chinese));
    }

    // Texts kept by the parts (a refusal, the parse hint) and texts worded on
    // read (the pill, the builder's notice) all follow a switch at once, and
    // each part says so; back in English they read exactly as before.
    void liveSwitchRewordsThePartsTexts()
    {
        AppController &c = fixture.make();
        c.intake()->parseLink(link("U", "h.example", "Home"));
        c.intake()->subnetField()->setText("abc");
        c.session()->toggleScan(); // refused: not a range
        const QString englishHint = c.intake()->parseHint();
        const QString englishDescription = c.session()->scanDescription();
        const QString englishMode = c.builder()->genModeDescription();
        QCOMPARE(englishHint, QStringLiteral("Parsed VLESS: Home"));
        QCOMPARE(englishDescription, QStringLiteral("Subnet: three numbers from 0 to 255, like 104.16.5"));

        QSignalSpy sessionSpy(c.session(), &ScanSession::stateChanged);
        QSignalSpy intakeSpy(c.intake(), &ServerIntake::changed);
        QSignalSpy builderSpy(c.builder(), &ConfigBuilder::changed);
        c.language()->choose(UiLanguage::Persian);
        QVERIFY(sessionSpy.count() >= 1);
        QVERIFY(intakeSpy.count() >= 1);
        QVERIFY(builderSpy.count() >= 1);
        QCOMPARE(c.intake()->parseHint(), QStringLiteral("کانفیگ VLESS خوانده شد: Home"));
        QCOMPARE(c.session()->scanDescription(),
                 QStringLiteral("ساب‌نت: سه عدد از 0 تا 255، مانند 104.16.5"));
        QCOMPARE(c.session()->statusPillLabel(), QStringLiteral("آماده"));
        QVERIFY(c.builder()->genModeDescription() != englishMode);
        // Persian lays the window out right to left.
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);

        c.language()->choose(UiLanguage::Chinese);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(c.session()->statusPillLabel(), QStringLiteral("就绪"));

        c.language()->choose(UiLanguage::English);
        QCOMPARE(c.intake()->parseHint(), englishHint);
        QCOMPARE(c.session()->scanDescription(), englishDescription);
        QCOMPARE(c.builder()->genModeDescription(), englishMode);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    // Counts keep Latin digits, and English gets its singular from its catalogue.
    void countsInEveryLanguage_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("many");
        QTest::newRow("English") << int(UiLanguage::English) << "Done · 1 clean" << "Done · 12 clean";
        QTest::newRow("Persian") << int(UiLanguage::Persian) << "تمام شد · 1 تمیز" << "تمام شد · 12 تمیز";
        QTest::newRow("Chinese") << int(UiLanguage::Chinese) << "完成 · 1 个可用" << "完成 · 12 个可用";
    }
    void countsInEveryLanguage()
    {
        QFETCH(int, choice);
        QFETCH(QString, one);
        QFETCH(QString, many);
        AppController &c = fixture.make();
        c.language()->choose(choice);
        QCOMPARE(statusPillLabel(ScanStatus::Done, 1), one);
        QCOMPARE(statusPillLabel(ScanStatus::Done, 12), many);
    }

private:
    Fixture fixture;
};

QTEST_MAIN(TestUiLanguage)
#include "test_ui_language.moc"
