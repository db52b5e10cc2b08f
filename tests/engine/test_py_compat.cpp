#include "engine/py_compat.h"

#include <QTest>

using namespace mosswick;

class TestPyCompat : public QObject
{
    Q_OBJECT

private slots:
    void strip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ascii spaces and tabs") << " \t a b \n" << "a b";
        QTest::newRow("unit separators") << QString::fromUtf16(u"\x1c\x1f" "x" "\x1d") << "x";
        QTest::newRow("nbsp, ideographic, narrow") << QString::fromUtf16(u"\u00a0\u3000x\u202f\u205f") << "x";
        QTest::newRow("next line and separators") << QString::fromUtf16(u"\u0085\u2028x\u2029\u1680") << "x";
        QTest::newRow("zero width space stays") << QString::fromUtf16(u"\u200bx") << QString::fromUtf16(u"\u200bx");
        QTest::newRow("bom stays") << QString::fromUtf16(u"\ufeffx") << QString::fromUtf16(u"\ufeffx");
        QTest::newRow("inner untouched") << "  a \t b  " << "a \t b";
    }
    void strip()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(pyStrip(input), expected);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("no break") << "a" << QStringList{"a"};
        QTest::newRow("crlf is one break") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lf cr is two") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("trailing break dropped") << "a\n" << QStringList{"a"};
        QTest::newRow("inner empty kept") << "a\n\nb\n" << QStringList{"a", "", "b"};
        QTest::newRow("vt ff fs gs rs") << QString::fromUtf16(u"a\vb\fc\x1c" "d\x1d" "e\x1e" "f")
                                        << QStringList{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("nel ls ps") << QString::fromUtf16(u"a\u0085b\u2028c\u2029d") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("unit separator is no break") << QString::fromUtf16(u"a\x1f" "b") << QStringList{QString::fromUtf16(u"a\x1f" "b")};
    }
    void splitLines()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, expected);
        QCOMPARE(pySplitLines(input), expected);
    }

    void toInt_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "443" << 443 << true;
        QTest::newRow("plus sign") << "+443" << 443 << true;
        QTest::newRow("leading zero") << "0443" << 443 << true;
        QTest::newRow("negative") << "-7" << -7 << true;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("sign alone") << "-" << 0 << false;
        QTest::newRow("leading space") << " 443" << 0 << false;
        QTest::newRow("letters") << "abc" << 0 << false;
        QTest::newRow("arabic-indic") << QString::fromUtf16(u"\u0664\u0664\u0663") << 443 << true;
        QTest::newRow("fullwidth") << QString::fromUtf16(u"\uff18\uff14\uff14\uff13") << 8443 << true;
        // Mathematical digits: several runs of ten back to back, outside the BMP.
        QTest::newRow("math monospace 7") << QString::fromUcs4(U"\U0001D7FD") << 7 << true;
        QTest::newRow("max") << "2147483647" << 2147483647 << true;
        QTest::newRow("over max") << "2147483648" << 0 << false;
        QTest::newRow("min") << "-2147483648" << int(-2147483648LL) << true;
        QTest::newRow("below min") << "-2147483649" << 0 << false;
        QTest::newRow("huge") << "99999999999999999999" << 0 << false;
        QTest::newRow("superscript two is not Nd") << QString::fromUtf16(u"\u00b2") << 0 << false;
    }
    void toInt()
    {
        QFETCH(QString, input);
        QFETCH(int, expected);
        QFETCH(bool, valid);
        const auto value = toIntOrNull(input);
        QCOMPARE(value.has_value(), valid);
        if (valid)
            QCOMPARE(*value, expected);
    }

    void urlDecode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "abc" << "abc" << "";
        QTest::newRow("plus is space") << "a+b" << "a b" << "";
        QTest::newRow("euro") << "%E2%82%AC" << QString::fromUtf16(u"\u20ac") << "";
        QTest::newRow("lower hex") << "%2fws" << "/ws" << "";
        QTest::newRow("truncated sequence") << "%E2%82x" << QString::fromUtf16(u"\ufffdx") << "";
        QTest::newRow("two bad bytes") << "%FF%FE" << QString::fromUtf16(u"\ufffd\ufffd") << "";
        QTest::newRow("truncated at end") << "a%E2%82" << QString::fromUtf16(u"a\ufffd") << "";
        QTest::newRow("surrogate encoded") << "%ED%A0%80" << QString::fromUtf16(u"\ufffd\ufffd\ufffd") << "";
        QTest::newRow("four byte") << "%F0%9F%98%80" << QString::fromUcs4(U"\U0001F600") << "";
        QTest::newRow("byte order mark kept") << "a%EF%BB%BFb" << QString::fromUtf16(u"a\ufeffb") << "";
        QTest::newRow("non-ascii passes") << QString::fromUtf16(u"\u00e9") << QString::fromUtf16(u"\u00e9") << "";
        QTest::newRow("lone percent") << "50%" << "" << kIncompleteEscape;
        QTest::newRow("one digit") << "%4" << "" << kIncompleteEscape;
        QTest::newRow("bad hex") << "%zz" << "" << kIllegalHex;
        QTest::newRow("bad second hex") << "%4g" << "" << kIllegalHex;
    }
    void urlDecode()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        const UrlDecoded d = mosswick::urlDecode(input);
        QCOMPARE(d.error, error);
        if (error.isEmpty())
            QCOMPARE(d.text, expected);
    }
};

QTEST_APPLESS_MAIN(TestPyCompat)
#include "test_py_compat.moc"
