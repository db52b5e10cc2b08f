#pragma once

// The stand-in for the public hosts behind the tunnel, since the lab has no
// DNS (v2ray's freedom outbound is redirected here): every request gets
// "HTTP/1.1 204 No Content" and a close, except a download: a request whose
// query holds "bytes=N" gets a 200 with a body of N bytes, streamed a block at
// a time. More words in the query make it hostile or odd:
//   short       the body stops (and the connection closes) after a tenth of it
//   chunked     the body comes in chunks (with "short": cut inside one)
//   stall       the head, then nothing at all, the connection kept open
//   moved=https a 301 to the same URL over https on the same host
//   moved=away  a 301 to another host
//   moved=again a 302 to the same path, again and again
// serveTls() adds a TLS listener that answers the same way.

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace mosswick::lab {

class HttpResponder : public QTcpServer
{
public:
    explicit HttpResponder(QObject *parent = nullptr);
    bool start(); // on 127.0.0.1, a port the OS picks
    // A TLS listener on 127.0.0.1 with this certificate; tlsPort() says where.
    bool serveTls(const QSslCertificate &certificate, const QSslKey &key);
    quint16 tlsPort() const;
    int requests() const { return m_requests; }
    QByteArray lastRequest() const { return m_lastRequest; }
    bool lastRequestOverTls() const { return m_lastOverTls; }

private:
    class TlsListener;
    void take(QTcpSocket *socket, bool overTls);
    void answer(QTcpSocket *socket, const QByteArray &request, bool overTls);

    TlsListener *m_tls = nullptr;
    int m_requests = 0;
    QByteArray m_lastRequest;
    bool m_lastOverTls = false;
};

} // namespace mosswick::lab
