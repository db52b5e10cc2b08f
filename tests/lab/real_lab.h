#pragma once

// Real peers on loopback: nginx as the TLS front on a chosen set of 127.0.0.x
// addresses (certificate from the lab CA, WebSocket proxy on the path) in front
// of v2ray (VLESS over WebSocket), whose freedom outbound is redirected to a
// local 204 responder (port 443 to its TLS listener, with a lab certificate
// for the download host). Both run as child processes with configs in a temp dir
// and are killed on every path (also when this process dies).

#include "http_responder.h"
#include "throttled_relay.h"
#include "lab_ca.h"

#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace mosswick::lab {

struct RealLabSetup {
    QString domain = QStringLiteral("edge.lab.test");
    QString uuid = QStringLiteral("5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69");
    QString path = QStringLiteral("/ws");
    QList<QHostAddress> addresses; // where nginx listens
    quint16 port = 0;              // 0: one the OS picks
    // Every other address of 127/8 answers too, with a certificate for
    // another name (as most edges do for a stranger's name): TCP works, TLS fails.
    bool answerEverywhere = false;
    // Upgrades through these addresses are held back to a few a second per
    // address: clean, but slower than the rest.
    QList<QHostAddress> throttled;
    // The name the download host's TLS listener has a certificate for (the
    // default download URL's host).
    QString downloadHost = QStringLiteral("speed.cloudflare.com");
};

class RealLab
{
public:
    RealLab(LabCa &ca, RealLabSetup setup);
    ~RealLab();

    bool start(); // error() says why not
    QString error() const { return m_error; }
    quint16 port() const { return m_setup.port; }
    const RealLabSetup &setup() const { return m_setup; }
    const HttpResponder &responder() const { return m_responder; }
    HttpResponder &responder() { return m_responder; }

    // Serves `address` too, through a relay that passes the edge's bytes back
    // at `bytesPerSecond`: a throttled path to the same server. After start().
    bool throttle(const QHostAddress &address, qint64 bytesPerSecond);

    // A vless:// link to the lab's server (optionally with another id or path).
    QString link(const QString &uuid = {}, const QString &path = {}) const;

private:
    bool startChild(QProcess &process, const QString &program, const QStringList &args,
                    const QHostAddress &address, quint16 port);
    bool writeConfigs(quint16 v2rayPort);
    void stop();

    LabCa &m_ca;
    RealLabSetup m_setup;
    QTemporaryDir m_dir;
    HttpResponder m_responder;
    QProcess m_nginx;
    QProcess m_v2ray;
    QString m_error;
};

} // namespace mosswick::lab
