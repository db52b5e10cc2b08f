#include "serve_lab.h"

#include "dropped_range.h"
#include "lab_ports.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace mosswick::serve_lab {

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

HttpReply exchange(quint16 port, const QByteArray &request, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    QByteArray received;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    received += socket.readAll();
    socket.abort();
    HttpReply reply;
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (!received.startsWith("HTTP/1.") || end < 0)
        return reply;
    reply.head = received.left(end);
    reply.body = received.mid(end + 4);
    reply.status = received.mid(9, 3).toInt();
    return reply;
}

HttpReply get(quint16 port, const QByteArray &target)
{
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

RefusedAddress::RefusedAddress(QString ip)
    : m_ip(std::move(ip))
{
    if (!m_ip.startsWith(QStringLiteral("127."))) {
        m_error = QStringLiteral("not a loopback address: ") + m_ip;
        return;
    }
    if (!lab::onlyLoopback()) {
        m_error = QStringLiteral("not inside a namespace with only lo: the host's firewall stays untouched");
        return;
    }
    m_error = lab::iptables(QStringList{QStringLiteral("-I")} + rule());
    m_active = m_error.isEmpty();
}

RefusedAddress::~RefusedAddress()
{
    if (m_active)
        lab::iptables(QStringList{QStringLiteral("-D")} + rule());
}

QStringList RefusedAddress::rule() const
{
    return {QStringLiteral("INPUT"), QStringLiteral("-d"), m_ip, QStringLiteral("-p"), QStringLiteral("tcp"),
            QStringLiteral("-j"), QStringLiteral("REJECT"), QStringLiteral("--reject-with"), QStringLiteral("tcp-reset")};
}

V2rayClient::V2rayClient(QByteArray config, QString caPath)
    : m_config(std::move(config))
    , m_caPath(std::move(caPath))
{
}

V2rayClient::~V2rayClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString V2rayClient::check() const
{
    const QString path = m_dir.filePath(QStringLiteral("as-served.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_config) != m_config.size())
        return QStringLiteral("cannot write ") + path;
    file.close();
    QProcess v2ray;
    v2ray.start(QStringLiteral("v2ray"), {QStringLiteral("-test"), QStringLiteral("-config"), path});
    if (!v2ray.waitForFinished(30000))
        return QStringLiteral("v2ray -test did not finish");
    if (v2ray.exitCode() != 0)
        return QString::fromLocal8Bit(v2ray.readAllStandardOutput() + v2ray.readAllStandardError());
    return {};
}

bool V2rayClient::start()
{
    QJsonObject config = QJsonDocument::fromJson(m_config).object();
    QJsonArray inbounds = config.value(QStringLiteral("inbounds")).toArray();
    for (qsizetype i = 0; i < inbounds.size(); ++i) {
        QJsonObject inbound = inbounds[i].toObject();
        const quint16 port = lab::freePort();
        if (inbound.value(QStringLiteral("protocol")).toString() == u"http")
            m_httpPort = port;
        inbound.insert(QStringLiteral("port"), port);
        inbounds[i] = inbound;
    }
    config.insert(QStringLiteral("inbounds"), inbounds);
    const QString path = m_dir.filePath(QStringLiteral("client.json"));
    QFile file(path);
    if (m_httpPort == 0 || !file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("no http inbound, or the config cannot be written");
        return false;
    }
    file.write(QJsonDocument(config).toJson());
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SSL_CERT_FILE"), m_caPath); // Go reads its roots from here
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("v2ray"), {QStringLiteral("-config"), path});
    if (!m_process.waitForStarted() || !lab::waitUntilAccepting(QHostAddress::LocalHost, m_httpPort, std::chrono::seconds(20))) {
        m_error = QStringLiteral("the v2ray client did not start: ") + QString::fromLocal8Bit(m_process.readAll());
        return false;
    }
    return true;
}

HttpReply V2rayClient::fetchThrough(quint16 port, const QByteArray &target)
{
    // An absolute URL to an http proxy, as a browser on the phone would send it.
    return exchange(m_httpPort, "GET http://127.0.0.1:" + QByteArray::number(port) + target
                                    + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                                    + "\r\nConnection: close\r\n\r\n");
}

} // namespace mosswick::serve_lab
