// What the subscription hands out (links, base64, v2ray's configuration), its
// QR codes read back by a real decoder, and the token kept on disk.

#include "serve_lab.h"

#include "engine/vless_parser.h"
#include "serve/access_token.h"
#include "serve/qr_code.h"
#include "serve/subscription_documents.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;
using namespace mosswick::serve;

namespace {

// A link's fields with a fixed UUID, the name "home" and the given domain and path. Every other
// field keeps its default.
VlessConfig server(const QString &domain = QStringLiteral("my.example.com"), const QString &path = QStringLiteral("/ws"))
{
    VlessConfig c;
    c.uuid = QStringLiteral("5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69");
    c.domain = domain;
    c.path = path;
    c.name = QStringLiteral("home");
    return c;
}

// zbarimg's reading of a PNG, or why it could not read one.
QString decoded(const QString &png)
{
    QProcess zbar;
    // --raw and -q leave only the decoded text on stdout.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    if (!zbar.waitForFinished(30000))
        return QStringLiteral("(zbarimg did not finish)");
    // Empty when nothing was read. The failure text above never equals a test's text, so a timeout
    // fails the comparison.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// The terminal's drawing turned back into modules: "▀" the upper, "▄" the
// lower, "█" both, a space neither.
QImage fromTerminal(const QString &text, int modulePixels)
{
    QString plain = text;
    // Colour escapes carry no modules, so they are stripped before the characters are counted.
    plain.remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
    const QStringList lines = plain.split(u'\n', Qt::SkipEmptyParts);
    // The width comes from the first line. Each character is one module wide and stands for two
    // modules stacked, so each line gives two rows.
    const int width = int(lines.first().size());
    // The image starts all white, and only set halves are painted black.
    QImage image(width * modulePixels, int(lines.size()) * 2 * modulePixels, QImage::Format_Grayscale8);
    image.fill(255);
    for (int row = 0; row < lines.size(); ++row)
        for (int x = 0; x < width; ++x) {
            const QChar c = lines[row][x];
            const bool top = c == QChar(0x2580) || c == QChar(0x2588);
            const bool bottom = c == QChar(0x2584) || c == QChar(0x2588);
            for (int half = 0; half < 2; ++half)
                if (half == 0 ? top : bottom)
                    for (int py = 0; py < modulePixels; ++py)
                        for (int px = 0; px < modulePixels; ++px)
                            image.setPixel(x * modulePixels + px, (row * 2 + half) * modulePixels + py, qRgb(0, 0, 0));
        }
    return image;
}

} // namespace

class TestSubscriptionDocuments : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void linksCarryStableNamesAndTheSubscriptionIsTheirBase64()
    {
        const QList<ServedLink> served = {{server(), QStringLiteral("192.0.2.7"), 1}, {server(), QStringLiteral("192.0.2.9"), 2}};
        const SubscriptionDocuments docs = SubscriptionDocuments::of(served, &served[1], 1);
        QCOMPARE(QByteArray::fromBase64(docs.subscription), docs.links);
        // Standard base64 (clients reject the URL-safe alphabet), one line.
        QVERIFY(!docs.subscription.contains('\n') && !docs.subscription.contains('-') && !docs.subscription.contains('_'));
        const QStringList links = QString::fromUtf8(docs.links).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(links.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const auto parsed = parse(links[i]);
            QVERIFY(parsed);
            QCOMPARE(parsed->name, QStringLiteral("home #%1").arg(i + 1));
            QCOMPARE(parsed->domain, server().domain); // the server's name for TLS and the upgrade
            // The served address replaces the host in the link, while the domain stays in the
            // link's parameters.
            QVERIFY(links[i].contains('@' + served[i].ip + ':')); // its address replaced
            QCOMPARE(parsed->uuid, server().uuid);
        }
        QVERIFY(docs.v2rayJson.contains("\"192.0.2.9\""));
        // With no links and no best link, there is no v2ray configuration.
        QVERIFY(SubscriptionDocuments::of({}, nullptr, 1).v2rayJson.isEmpty());
    }

    void v2rayAcceptsTheClientConfiguration_data()
    {
        QTest::addColumn<VlessConfig>("config");
        QTest::newRow("plain") << server();
        // An international domain, a path with a space and a query, and a port other than the
        // default.
        VlessConfig idn = server(QStringLiteral("bücher.example"), QStringLiteral("/a b?ed=2048"));
        idn.port = 8443;
        QTest::newRow("international name, odd path, other port") << idn;
        QTest::newRow("path without a slash") << server(QStringLiteral("my.example.com"), QStringLiteral("ws"));
    }
    void v2rayAcceptsTheClientConfiguration()
    {
        QFETCH(VlessConfig, config);
        const QByteArray json = v2rayClientConfig({config, QStringLiteral("192.0.2.7"), 1});
        // No CA path is given. check() returning empty text means v2ray accepted the
        // configuration.
        serve_lab::V2rayClient client(json, {});
        QVERIFY2(client.check().isEmpty(), qPrintable(client.check() + QString::fromUtf8(json)));
        // The name as it goes on the wire, the path with its slash.
        QVERIFY(!json.contains("bücher"));
        QVERIFY(json.contains("\"path\": \"/"));
    }

    // One matrix, drawn two ways: both read back to the text.
    void qrCodesDecodeBackToTheirText_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Only the text matters here; the URL is never fetched.
        QTest::newRow("subscription URL") << QByteArray("http://192.168.1.20:17517/3q2-7wD0aGVsbG8_d29ybGQ/sub");
        QTest::newRow("a long vless link")
            << buildConfigLink(server(QStringLiteral("a-rather-long-name.cdn.example.com"), QStringLiteral("/ws?ed=2048")),
                               QStringLiteral("203.0.113.254"))
                   .toUtf8();
    }
    void qrCodesDecodeBackToTheirText()
    {
        QFETCH(QByteArray, text);
        // encode gives no matrix when the text does not fit in any code.
        const std::optional<QrMatrix> matrix = QrMatrix::encode(text);
        QVERIFY(matrix);
        const QString png = m_dir.filePath(QStringLiteral("code.png"));
        // The same matrix is drawn twice, as a PNG and as terminal text, and each drawing must
        // decode to the text.
        QVERIFY(qrImage(*matrix).save(png, "PNG"));
        QCOMPARE(decoded(png), QString::fromUtf8(text));
        const QString terminal = terminalQr(*matrix);
        QVERIFY(terminal.startsWith(QStringLiteral("\x1b[30;107m"))); // black on white whatever the theme
        const QString drawn = m_dir.filePath(QStringLiteral("terminal.png"));
        // Six pixels per module, so zbarimg gets a drawing large enough to read.
        QVERIFY(fromTerminal(terminal, 6).save(drawn, "PNG"));
        QCOMPARE(decoded(drawn), QString::fromUtf8(text));
    }

    void tooLongForAnyCode()
    {
        // 8000 bytes exceed the 2953 bytes that the largest QR code holds in byte mode.
        QVERIFY(!QrMatrix::encode(QByteArray(8000, 'a')));
    }

    void tokenIsKeptPrivateAndReplacedOnlyWhenAsked()
    {
        // The config/Mosswick directories do not exist yet, so the first call must also create
        // them.
        const QString path = m_dir.filePath(QStringLiteral("config/Mosswick/serve-token"));
        QString error;
        // false keeps an existing token. true, further down, always makes a new one.
        const auto first = loadOrCreateToken(path, false, &error);
        QVERIFY2(first, qPrintable(error));
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}$")).match(QString::fromLatin1(*first)).hasMatch());
        QFile file(path);
        // QFile reports the owner bits and the user bits alike, so both pairs are allowed and
        // every other bit must be clear.
        QCOMPARE(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        QCOMPARE(loadOrCreateToken(path, false, &error), first);
        // Opened up by hand: closed again, same token.
        QVERIFY(file.setPermissions(file.permissions() | QFile::ReadOther | QFile::ReadGroup));
        // Opening the file up does not change the token; the call only closes the mode again.
        QCOMPARE(loadOrCreateToken(path, false, &error), first);
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const auto renewed = loadOrCreateToken(path, true, &error);
        QVERIFY(renewed && *renewed != *first);
        // Not a token of ours: a new one.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Content that is not in the token's form counts as no token, so a new one is made.
        file.write("hunter2\n");
        file.close();
        const auto replaced = loadOrCreateToken(path, false, &error);
        QVERIFY(replaced && *replaced != "hunter2" && *replaced != *renewed);
        // A copy compares equal, while a one-character-short prefix does not.
        QVERIFY(sameToken(*replaced, QByteArray(*replaced)));
        QVERIFY(!sameToken(*replaced, replaced->left(21)));
    }
};

QTEST_GUILESS_MAIN(TestSubscriptionDocuments)
#include "test_subscription_documents.moc"
