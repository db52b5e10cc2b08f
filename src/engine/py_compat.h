#pragma once

// Small text helpers with exact, fixed character sets: stripping, line
// splitting, percent-decoding and integer parsing that accepts any Unicode
// decimal digits. Pure functions.

#include <QString>
#include <QStringList>

#include <optional>

namespace mosswick {

// White space at both ends removed (the fixed set below, not QChar::isSpace).
QString pyStrip(const QString &text);
bool isStripSpace(char16_t unit);

// Lines split at CR LF (one break) or any single break character; a trailing
// empty piece is dropped, inner empty lines stay.
QStringList pySplitLines(const QString &text);

// Optional sign, then decimal digits of any script; none outside the int range.
std::optional<int> toIntOrNull(const QString &text);

// 0-9 for a Unicode Nd code point, none otherwise.
std::optional<int> decimalValue(char32_t codePoint);

struct UrlDecoded {
    QString text;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

inline const QString kIncompleteEscape = QStringLiteral("URLDecoder: incomplete trailing escape (%) pattern");
inline const QString kIllegalHex = QStringLiteral("URLDecoder: illegal hex characters in escape (%) pattern");

// Percent-decoding over UTF-16 code units; "+" becomes a space; byte runs are
// decoded as UTF-8 with each malformed sequence replaced by U+FFFD.
UrlDecoded urlDecode(const QString &text);

// UTF-8 decoding that replaces each maximal malformed subpart by one U+FFFD.
QString decodeUtf8Lossy(QByteArrayView bytes);

} // namespace mosswick
