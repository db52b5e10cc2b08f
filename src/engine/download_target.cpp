#include "engine/download_target.h"

#include "engine/server_name.h"

#include <algorithm>

namespace mosswick {

namespace {

constexpr qsizetype kMostPathBytes = 2048;

bool isPlainPathCharacter(QChar c)
{
    return c.unicode() > 0x20 && c.unicode() < 0x7f;
}

std::optional<DownloadTarget> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// The path as sent: a fragment dropped, "/" when there is none.
std::optional<QString> requestPath(QString path, QString *error)
{
    if (const qsizetype fragment = path.indexOf(u'#'); fragment >= 0)
        path.truncate(fragment); // a fragment is never sent
    if (path.isEmpty() || path.startsWith(u'?'))
        path.prepend(u'/');
    if (path.size() > kMostPathBytes || !std::all_of(path.cbegin(), path.cend(), isPlainPathCharacter)) {
        refuse(error, QStringLiteral("the URL's path must be printable ASCII without spaces (percent-encode the rest)"));
        return std::nullopt;
    }
    return path;
}

} // namespace

std::optional<DownloadTarget> downloadTargetFromUrl(const QString &url, QString *error)
{
    static const QString kHttp = QStringLiteral("http://");
    static const QString kHttps = QStringLiteral("https://");
    DownloadTarget target;
    target.tls = url.startsWith(kHttps, Qt::CaseInsensitive);
    if (!target.tls && !url.startsWith(kHttp, Qt::CaseInsensitive))
        return refuse(error, QStringLiteral("only http:// and https:// URLs can be fetched through the tunnel"));
    target.port = target.tls ? 443 : 80;
    const QString rest = url.mid(target.tls ? kHttps.size() : kHttp.size());
    const qsizetype pathAt = std::min({rest.indexOf(u'/') < 0 ? rest.size() : rest.indexOf(u'/'),
                                       rest.indexOf(u'?') < 0 ? rest.size() : rest.indexOf(u'?'),
                                       rest.indexOf(u'#') < 0 ? rest.size() : rest.indexOf(u'#')});
    const QString authority = rest.left(pathAt);
    const std::optional<QString> path = requestPath(rest.mid(pathAt), error);
    if (!path)
        return std::nullopt;
    target.path = *path;

    QString host = authority;
    const qsizetype colon = authority.lastIndexOf(u':');
    if (colon >= 0) {
        bool ok = false;
        const uint port = authority.mid(colon + 1).toUInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return refuse(error, QStringLiteral("the URL's port must be 1 to 65535"));
        target.port = quint16(port);
        host = authority.left(colon);
    }
    const std::optional<QString> name = serverNameOnWire(host);
    // The VLESS request carries the name in one length byte.
    if (!name || host.contains(u':') || name->size() > 255)
        return refuse(error, QStringLiteral("the URL has no usable host name"));
    target.host = *name;
    return target;
}

std::optional<DownloadTarget> redirectTarget(const DownloadTarget &from, const QString &location, QString *error)
{
    if (location.startsWith(u'/') && !location.startsWith(QStringLiteral("//"))) {
        DownloadTarget target = from;
        const std::optional<QString> path = requestPath(location, error);
        if (!path)
            return std::nullopt;
        target.path = *path;
        return target;
    }
    const QString url = location.startsWith(QStringLiteral("//"))
                            ? (from.tls ? QStringLiteral("https:") : QStringLiteral("http:")) + location
                            : location;
    QString why;
    const std::optional<DownloadTarget> target = downloadTargetFromUrl(url, &why);
    if (!target)
        return refuse(error, QStringLiteral("a redirect to an unusable place: ") + why);
    if (target->host.compare(from.host, Qt::CaseInsensitive) != 0)
        return refuse(error, QStringLiteral("a redirect to another host (%1)").arg(target->host));
    return target;
}

} // namespace mosswick
