#pragma once

// Cuts vless:// links out of pasted text, parses them, and writes new links
// with another address in place of the server's.

#include "engine/vless_config.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mosswick {

inline const QString kVlessScheme = QStringLiteral("vless://");

struct FirstParse {
    std::optional<VlessConfig> config;
    int candidates = 0;
};

QStringList splitCandidates(const QString &text);
std::optional<VlessConfig> parse(const QString &text);
FirstParse parseFirst(const QString &text);
QList<VlessConfig> parseAll(const QString &text);

// Percent-encodes everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ), upper-case hex.
QString uriEncode(const QString &text);

// The link for `config` with `address` in place of the server's address.
QString buildConfigLink(const VlessConfig &config, const QString &address);

} // namespace mosswick
