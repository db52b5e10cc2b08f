// Arbitrary text through every entry of the link parser and its text helpers,
// with the properties the rest of the program relies on checked on the way:
// counts that agree, helpers that undo each other, and the writer round trip
// (a parsed link written with another address reads back to the same fields).

#include "engine/py_compat.h"
#include "engine/vless_parser.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace mosswick;

namespace {

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz_link_parser: %s\n  %s\n", what, qPrintable(detail));
    std::abort();
}

void check(bool ok, const char *what, const QString &detail)
{
    if (!ok)
        fail(what, detail);
}

QString describe(const VlessConfig &c)
{
    return QStringLiteral("uuid=%1 port=%2 domain=%3 path=%4 security=%5 type=%6 name=%7")
        .arg(c.uuid).arg(c.port).arg(c.domain, c.path, c.security, c.type, c.name);
}

// The writer copies these values into the query unencoded, so a value holding
// a separator or an escape reads back differently by design.
bool writtenAsIs(const QString &value)
{
    for (QChar c : value) {
        if (c == u'&' || c == u'=' || c == u'#' || c == u'%' || c == u'+')
            return false;
    }
    return true;
}

void checkRoundTrip(const VlessConfig &config)
{
    // A lone surrogate cannot be written as UTF-8, so it cannot come back.
    if (!writtenAsIs(config.security) || !writtenAsIs(config.domain) || !writtenAsIs(config.type)
        || config.domain.isEmpty() || !QStringView(config.path).isValidUtf16()
        || !QStringView(config.name).isValidUtf16())
        return;
    const QString link = buildConfigLink(config, QStringLiteral("127.0.0.1"));
    const std::optional<VlessConfig> back = parse(link);
    check(back.has_value(), "a written link does not parse", link);
    VlessConfig expected = config;
    if (!expected.path.startsWith(u'/'))
        expected.path.prepend(u'/');
    check(*back == expected, "a written link reads back differently",
          describe(expected) + QStringLiteral("\n  ") + describe(*back) + QStringLiteral("\n  ") + link);
}

void checkHelpers(const QString &text)
{
    const QString stripped = pyStrip(text);
    check(pyStrip(stripped) == stripped, "pyStrip is not idempotent", text);
    check(text.contains(stripped), "pyStrip changed the inside of the text", text);
    check(stripped.isEmpty() || (!isStripSpace(stripped.front().unicode()) && !isStripSpace(stripped.back().unicode())),
          "pyStrip left white space at an end", text);

    qsizetype lineChars = 0;
    for (const QString &line : pySplitLines(text))
        lineChars += line.size();
    check(lineChars <= text.size(), "pySplitLines made text up", text);

    if (const std::optional<int> n = toIntOrNull(text))
        check(toIntOrNull(QString::number(*n)) == n, "toIntOrNull does not read its own number back", text);

    for (char32_t codePoint : text.toUcs4()) {
        const std::optional<int> digit = decimalValue(codePoint);
        check(!digit || (*digit >= 0 && *digit <= 9), "decimalValue out of range", QString::number(codePoint));
    }

    const QString encoded = uriEncode(text);
    for (QChar c : encoded)
        check(c.unicode() < 0x80, "uriEncode wrote a non-ASCII character", encoded);
    const UrlDecoded decoded = urlDecode(encoded);
    check(decoded.ok(), "urlDecode rejects what uriEncode wrote", encoded);
    if (QStringView(text).isValidUtf16())
        check(decoded.text == text, "urlDecode does not undo uriEncode", text);

    const UrlDecoded direct = urlDecode(text);
    check(direct.ok() || direct.error == kIncompleteEscape || direct.error == kIllegalHex,
          "urlDecode failed with an unknown message", direct.error);
}

void checkParser(const QString &text)
{
    const QStringList candidates = splitCandidates(text);
    for (const QString &candidate : candidates)
        check(candidate.startsWith(kVlessScheme) && candidate.size() > kVlessScheme.size(),
              "a candidate is not a link", candidate);

    const FirstParse first = parseFirst(text);
    const QList<VlessConfig> all = parseAll(text);
    check(first.candidates == candidates.size(), "parseFirst counts other candidates", text);
    check(all.size() <= candidates.size(), "parseAll found more links than candidates", text);
    check(first.config.has_value() == !all.isEmpty(), "parseFirst and parseAll disagree", text);
    if (first.config)
        check(*first.config == all.first(), "parseFirst is not the first of parseAll", text);

    for (const VlessConfig &config : all)
        checkRoundTrip(config);
    if (const std::optional<VlessConfig> whole = parse(text))
        checkRoundTrip(*whole);
}

void checkLossyDecoding(QByteArrayView bytes)
{
    const QString lossy = decodeUtf8Lossy(bytes);
    const QString strict = QString::fromUtf8(bytes);
    // On valid UTF-8 (no replacement needed) both decoders must agree.
    if (strict.toUtf8() == bytes && !bytes.startsWith("\xEF\xBB\xBF"))
        check(lossy == strict, "decodeUtf8Lossy differs on valid UTF-8", strict);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkLossyDecoding(bytes);

    // The bytes as pasted UTF-8 text, and as raw UTF-16 code units, which
    // also reach lone surrogates.
    const QString utf8 = QString::fromUtf8(bytes);
    checkHelpers(utf8);
    checkParser(utf8);
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    checkHelpers(utf16);
    checkParser(utf16);
    return 0;
}
