#pragma once

// Where a download through the tunnel goes: the host and port named in the
// VLESS request, whether TLS runs inside the tunnel, and the path asked for.
// Read from a URL the user gives, or from a redirect's Location.

#include <QString>

#include <optional>

namespace mosswick {

// Public host that answers "GET /__down?bytes=N" with a body of N bytes
// (Cloudflare's speed-test endpoint), over HTTPS: its plain HTTP answer is a
// redirect. "{bytes}" in the path becomes the size asked for.
inline constexpr char kDefaultDownloadUrl[] = "https://speed.cloudflare.com/__down?bytes={bytes}";
inline const QString kBytesField = QStringLiteral("{bytes}");

struct DownloadTarget {
    bool tls = true; // https: TLS with `host` runs inside the tunnel
    QString host = QStringLiteral("speed.cloudflare.com"); // the wire form of the name
    quint16 port = 443;
    QString path = QStringLiteral("/__down?bytes={bytes}");
};

// "http://" or "https://" host[:port][/path] as a download target; none for
// anything else, with the reason in `error`.
std::optional<DownloadTarget> downloadTargetFromUrl(const QString &url, QString *error = nullptr);

// Where the Location of a redirect from `from` leads: an absolute URL, a
// scheme-relative one or an absolute path, on the same host only (another
// host is another server, not the one the user named). None otherwise, with
// the reason in `error`.
std::optional<DownloadTarget> redirectTarget(const DownloadTarget &from, const QString &location,
                                             QString *error = nullptr);

} // namespace mosswick
