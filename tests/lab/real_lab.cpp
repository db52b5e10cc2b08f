#include "real_lab.h"

#include "lab_ports.h"

#include <QFile>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace mosswick::lab {

namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 15s;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QByteArray listenLines(const QList<QHostAddress> &addresses, quint16 port, const char *extra)
{
    QByteArray lines;
    for (const QHostAddress &a : addresses)
        lines += "        listen " + a.toString().toUtf8() + ":" + QByteArray::number(port) + " ssl" + extra + ";\n";
    return lines;
}

// nginx delays (rather than refuses) requests beyond the rate, per address;
// an empty key is not limited.
QByteArray throttleZone(const QList<QHostAddress> &throttled)
{
    if (throttled.isEmpty())
        return {};
    QByteArray map = "    map $server_addr $lab_throttle {\n        default \"\";\n";
    for (const QHostAddress &a : throttled)
        map += "        " + a.toString().toUtf8() + " $server_addr;\n";
    return map + "    }\n    limit_req_zone $lab_throttle zone=lab_throttle:1m rate=4r/s;\n";
}

} // namespace

RealLab::RealLab(LabCa &ca, RealLabSetup setup)
    : m_ca(ca), m_setup(std::move(setup))
{
}

RealLab::~RealLab()
{
    stop();
}

void RealLab::stop()
{
    for (QProcess *p : {&m_nginx, &m_v2ray}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

bool RealLab::writeConfigs(quint16 v2rayPort)
{
    const QByteArray d = m_dir.path().toUtf8();
    const LeafFiles edge = m_ca.leaf(m_setup.domain);
    // Served when the ClientHello names no known server: a probe without the
    // right SNI gets this certificate and fails verification.
    const LeafFiles fallback = m_ca.leaf(QStringLiteral("default.lab.test"));
    const QByteArray user = ::geteuid() == 0 ? "user root;\n" : "";
    const QByteArray nginx
        = user + "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d + "/nginx.pid;\n"
          "error_log " + d + "/nginx-error.log warn;\n"
          "events { worker_connections 4096; }\n"
          "http {\n"
          "    access_log off;\n"
          // nginx 1.22 leaves TLS 1.3 off unless asked; the edges it stands
          // in for speak it.
          "    ssl_protocols TLSv1.2 TLSv1.3;\n"
          "    client_body_temp_path " + d + "/body;\n    proxy_temp_path " + d + "/proxy;\n"
          "    fastcgi_temp_path " + d + "/fastcgi;\n    uwsgi_temp_path " + d + "/uwsgi;\n"
          "    scgi_temp_path " + d + "/scgi;\n"
          + throttleZone(m_setup.throttled)
          + "    server {\n" + listenLines(m_setup.addresses, m_setup.port, " default_server")
          + (m_setup.answerEverywhere ? "        listen " + QByteArray::number(m_setup.port) + " ssl default_server;\n"
                                      : QByteArray())
          + "        server_name _;\n"
            "        ssl_certificate " + fallback.certificate.toUtf8() + ";\n"
            "        ssl_certificate_key " + fallback.key.toUtf8() + ";\n"
            "        return 421;\n    }\n"
            "    server {\n" + listenLines(m_setup.addresses, m_setup.port, "")
          + "        server_name " + m_setup.domain.toUtf8() + ";\n"
            "        ssl_certificate " + edge.certificate.toUtf8() + ";\n"
            "        ssl_certificate_key " + edge.key.toUtf8() + ";\n"
            "        location = " + m_setup.path.toUtf8() + " {\n"
          + (m_setup.throttled.isEmpty() ? "" : "            limit_req zone=lab_throttle burst=20;\n")
          + "            proxy_pass http://127.0.0.1:" + QByteArray::number(v2rayPort) + ";\n"
            "            proxy_http_version 1.1;\n"
            "            proxy_set_header Upgrade $http_upgrade;\n"
            "            proxy_set_header Connection \"upgrade\";\n"
            "            proxy_set_header Host $host;\n"
            "        }\n        location / { return 404; }\n    }\n}\n";
    const QByteArray v2ray
        = R"({"log": {"loglevel": "warning"},
  "inbounds": [{"listen": "127.0.0.1", "port": )" + QByteArray::number(v2rayPort) + R"(, "protocol": "vless",
    "settings": {"clients": [{"id": ")" + m_setup.uuid.toUtf8() + R"("}], "decryption": "none"},
    "streamSettings": {"network": "ws", "wsSettings": {"path": ")" + m_setup.path.toUtf8() + R"("}}}],
  "outbounds": [{"protocol": "freedom", "settings": {"redirect": "127.0.0.1:)"
          + QByteArray::number(m_responder.serverPort()) + R"("}},
    {"tag": "https", "protocol": "freedom", "settings": {"redirect": "127.0.0.1:)"
          + QByteArray::number(m_responder.tlsPort()) + R"("}}],
  "routing": {"rules": [{"type": "field", "port": "443", "outboundTag": "https"}]}}
)";
    return writeFile(m_dir.filePath("nginx.conf"), nginx) && writeFile(m_dir.filePath("v2ray.json"), v2ray);
}

bool RealLab::startChild(QProcess &process, const QString &program, const QStringList &args,
                         const QHostAddress &address, quint16 port)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, args);
    if (!process.waitForStarted(5000)) {
        m_error = program + " did not start: " + process.errorString();
        return false;
    }
    if (!waitUntilAccepting(address, port, kStartLimit) || process.state() != QProcess::Running) {
        process.kill();
        process.waitForFinished(5000);
        m_error = program + " is not accepting on " + address.toString() + ":" + QString::number(port) + ": "
                  + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool RealLab::start()
{
    const LeafFiles download = m_ca.leaf(m_setup.downloadHost);
    if (!m_ca.ok() || !m_dir.isValid() || m_setup.addresses.isEmpty() || !m_responder.start()
        || !m_responder.serveTls(loadCertificate(download), loadKey(download))) {
        m_error = "lab set-up failed: " + m_ca.error();
        return false;
    }
    if (m_setup.port == 0)
        m_setup.port = freePort();
    const quint16 v2rayPort = freePort();
    if (!writeConfigs(v2rayPort)) {
        m_error = QStringLiteral("cannot write lab configs");
        return false;
    }
    return startChild(m_v2ray, QStringLiteral("v2ray"), {"-config", m_dir.filePath("v2ray.json")},
                      QHostAddress::LocalHost, v2rayPort)
           && startChild(m_nginx, QStringLiteral("nginx"),
                         {"-p", m_dir.path(), "-c", m_dir.filePath("nginx.conf"), "-e",
                          m_dir.filePath("nginx-error.log")},
                         m_setup.addresses.first(), m_setup.port);
}

bool RealLab::throttle(const QHostAddress &address, qint64 bytesPerSecond)
{
    auto *relay = new ThrottledRelay(bytesPerSecond, &m_responder); // lives as long as the lab
    return relay->listen(address, m_setup.port, m_setup.addresses.first(), m_setup.port);
}

QString RealLab::link(const QString &uuid, const QString &path) const
{
    const QString id = uuid.isEmpty() ? m_setup.uuid : uuid;
    const QString p = path.isEmpty() ? m_setup.path : path;
    return "vless://" + id + "@" + m_setup.domain + ":" + QString::number(m_setup.port)
           + "?type=ws&security=tls&path=" + QString::fromUtf8(QUrl::toPercentEncoding(p)) + "#lab";
}

} // namespace mosswick::lab
