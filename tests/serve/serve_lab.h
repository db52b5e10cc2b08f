#pragma once

// What the subscription's tests and benchmarks share beside the loopback lab:
// an HTTP GET that keeps this process's event loop turning (the lab's
// responder lives here), an address made to refuse, and a real v2ray client.

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

namespace mosswick::serve_lab {

struct HttpReply {
    int status = 0; // 0: no answer
    QByteArray head;
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
};

// Sends `request` as it is to 127.0.0.1:port and reads until the server closes.
HttpReply exchange(quint16 port, const QByteArray &request, std::chrono::milliseconds limit = std::chrono::seconds(20));
HttpReply get(quint16 port, const QByteArray &target);

// An iptables rule that answers every TCP packet to `ip` with a reset: the
// address refuses, as an edge taken out of service does. Inside a namespace
// with only lo, and for 127/8 only.
class RefusedAddress
{
public:
    explicit RefusedAddress(QString ip);
    ~RefusedAddress();
    RefusedAddress(const RefusedAddress &) = delete;
    RefusedAddress &operator=(const RefusedAddress &) = delete;
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QStringList rule() const;
    QString m_ip;
    QString m_error;
    bool m_active = false;
};

// v2ray as a phone's client would run it: the given configuration with its
// inbounds moved to ports the OS picks, trusting the lab's CA as its roots.
class V2rayClient
{
public:
    V2rayClient(QByteArray config, QString caPath);
    ~V2rayClient();
    // `v2ray -test` on the configuration as given; empty when accepted.
    QString check() const;
    bool start(); // error() says why not
    QString error() const { return m_error; }
    // Fetches http://127.0.0.1:port/target through the client's http inbound.
    HttpReply fetchThrough(quint16 port, const QByteArray &target);

private:
    QByteArray m_config;
    QString m_caPath;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_httpPort = 0;
    QString m_error;
};

} // namespace mosswick::serve_lab
