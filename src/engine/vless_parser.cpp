#include "engine/vless_parser.h"

#include "engine/py_compat.h"
#include "engine/server_name.h"

namespace mosswick {

QStringList splitCandidates(const QString &text)
{
    QStringList candidates;
    if (text.isEmpty())
        return candidates;
    QStringList pieces = text.split(kVlessScheme);
    pieces.removeFirst(); // whatever stands before the first link
    for (const QString &piece : std::as_const(pieces)) {
        const QString stripped = pyStrip(piece);
        if (stripped.isEmpty())
            continue;
        const QString firstLine = pyStrip(pySplitLines(stripped).value(0));
        if (!firstLine.isEmpty())
            candidates.append(kVlessScheme + firstLine);
    }
    return candidates;
}

std::optional<VlessConfig> parse(const QString &text)
{
    const QString s = pyStrip(text);
    if (!s.startsWith(kVlessScheme))
        return std::nullopt;
    const QString rest = s.mid(kVlessScheme.size());
    const qsizetype at = rest.indexOf(u'@');
    if (at < 0)
        return std::nullopt;

    VlessConfig cfg;
    cfg.uuid = rest.left(at);
    const QString a = rest.mid(at + 1);
    const qsizetype q = a.indexOf(u'?');
    const qsizetype h = a.indexOf(u'#');

    const QString authority = q >= 0 ? a.left(q) : h >= 0 ? a.left(h) : a;
    const QStringList hostPort = authority.split(u':');
    const QString host = hostPort.first();
    cfg.port = hostPort.size() >= 2 ? toIntOrNull(hostPort.at(1)).value_or(443) : 443;

    if (h >= 0) {
        const UrlDecoded name = urlDecode(a.mid(h + 1));
        if (!name.ok())
            return std::nullopt;
        cfg.name = name.text;
    }

    QString serverName = host;
    if (q >= 0) {
        const qsizetype e = h >= 0 ? h : a.size();
        if (e < q + 1)
            return std::nullopt; // the "#" stands before the "?"
        const QStringList params = a.mid(q + 1, e - q - 1).split(u'&');
        for (const QString &param : params) {
            const QStringList kv = param.split(u'=');
            if (kv.size() != 2)
                continue;
            const QString key = kv.at(0).toLower();
            // Decoded before the key is looked at: a bad value fails the link.
            const UrlDecoded value = urlDecode(kv.at(1));
            if (!value.ok())
                return std::nullopt;
            if (key == u"path")
                cfg.path = value.text;
            else if (key == u"sni")
                serverName = value.text;
            else if (key == u"host") {
                if (serverName.isEmpty() || serverName == host)
                    serverName = value.text;
            } else if (key == u"security")
                cfg.security = value.text;
            else if (key == u"type")
                cfg.type = value.text;
        }
    }
    // A link without a usable server name can only ever fail, and an empty
    // one or one with a NUL would turn the certificate's name check off.
    const std::optional<QString> onWire = serverNameOnWire(serverName.isEmpty() ? host : serverName);
    if (!onWire)
        return std::nullopt;
    // Kept as it goes on the wire, so the name tested, recorded and written
    // into links is one: a character the IDNA mapping drops (an invisible
    // U+200B) or changes can't make a link differ from what was tested.
    cfg.domain = *onWire;
    return cfg;
}

FirstParse parseFirst(const QString &text)
{
    const QStringList candidates = splitCandidates(text);
    FirstParse out;
    out.candidates = int(candidates.size());
    for (const QString &c : candidates) {
        if (auto cfg = parse(c)) {
            out.config = std::move(cfg);
            break;
        }
    }
    return out;
}

QList<VlessConfig> parseAll(const QString &text)
{
    QList<VlessConfig> configs;
    for (const QString &c : splitCandidates(text))
        if (auto cfg = parse(c))
            configs.append(*cfg);
    return configs;
}

QString uriEncode(const QString &text)
{
    // toPercentEncoding keeps the RFC 3986 unreserved set; add the five marks.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!*'()"));
}

QString buildConfigLink(const VlessConfig &config, const QString &address)
{
    const QString path = config.path.startsWith(u'/') ? config.path : u'/' + config.path;
    // The name as the probe sends it, however the config was made (a typed
    // field holds what was typed); one that could never be sent is escaped
    // so that it can't add parameters of its own.
    const QString name = serverNameOnWire(config.domain).value_or(uriEncode(config.domain));
    return kVlessScheme + config.uuid + u'@' + address + u':' + QString::number(config.port)
        + QStringLiteral("?encryption=none&security=") + config.security + QStringLiteral("&sni=") + name
        + QStringLiteral("&fp=chrome&alpn=http%2F1.1&type=") + config.type + QStringLiteral("&host=") + name
        + QStringLiteral("&path=") + uriEncode(path) + u'#' + uriEncode(config.name);
}

} // namespace mosswick
