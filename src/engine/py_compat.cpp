#include "engine/py_compat.h"

#include <QChar>
#include <QStringView>

namespace mosswick {

bool isStripSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

QString pyStrip(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isStripSpace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isStripSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

bool isLineBreak(char16_t c)
{
    switch (c) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E:
    case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(char16_t c)
{
    if (c <= u'9')
        return c - u'0';
    return (c | 0x20) - u'a' + 10;
}

bool isNd(char32_t cp)
{
    return QChar::category(cp) == QChar::Number_DecimalDigit;
}

} // namespace

QStringList pySplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isLineBreak(c))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == 0x0D && i + 1 < n && text.at(i + 1).unicode() == 0x0A)
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

std::optional<int> decimalValue(char32_t cp)
{
    if (cp >= U'0' && cp <= U'9')
        return int(cp - U'0');
    if (!isNd(cp))
        return std::nullopt;
    char32_t start = cp;
    while (start > 0 && isNd(start - 1))
        --start;
    return int((cp - start) % 10);
}

std::optional<int> toIntOrNull(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QStringView rest(text);
    bool negative = false;
    if (rest.front() == u'+' || rest.front() == u'-') {
        if (rest.size() == 1)
            return std::nullopt;
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    qint64 value = 0;
    for (char32_t cp : rest.toUcs4()) {
        const auto digit = decimalValue(cp);
        if (!digit)
            return std::nullopt;
        value = value * 10 + *digit;
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return int(value);
}

QString decodeUtf8Lossy(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            out.append(QChar(lead));
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1; cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2; cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3; cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            out.append(QChar(QChar::ReplacementCharacter));
            ++i;
            continue;
        }
        // Consume the longest valid prefix; a broken sequence becomes one U+FFFD.
        qsizetype j = i + 1;
        bool complete = true;
        for (int k = 0; k < need; ++k, ++j) {
            const unsigned char lim_lo = k == 0 ? lo : 0x80;
            const unsigned char lim_hi = k == 0 ? hi : 0xBF;
            if (j >= n || b[j] < lim_lo || b[j] > lim_hi) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (b[j] & 0x3F);
        }
        if (complete) {
            // Not QString::fromUcs4: it drops U+FEFF as a byte order mark.
            if (QChar::requiresSurrogates(cp)) {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                out.append(QChar(char16_t(cp)));
            }
        } else {
            out.append(QChar(QChar::ReplacementCharacter));
        }
        i = j;
    }
    return out;
}

UrlDecoded urlDecode(const QString &text)
{
    QString out;
    QByteArray pending;
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            out.append(decodeUtf8Lossy(pending));
            pending.clear();
        }
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text.at(i).unicode();
        if (c == u'%') {
            if (i + 2 >= n)
                return {{}, kIncompleteEscape};
            const char16_t h1 = text.at(i + 1).unicode();
            const char16_t h2 = text.at(i + 2).unicode();
            if (!isHexDigit(h1) || !isHexDigit(h2))
                return {{}, kIllegalHex};
            pending.append(char(hexValue(h1) * 16 + hexValue(h2)));
            i += 3;
            continue;
        }
        flush();
        out.append(c == u'+' ? QChar(u' ') : QChar(c));
        ++i;
    }
    flush();
    return {out, {}};
}

} // namespace mosswick
