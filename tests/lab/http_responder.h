#pragma once

// The stand-in for the public hosts behind the tunnel, since the lab has no
// DNS (v2ray's freedom outbound is redirected here): every request gets
// "HTTP/1.1 204 No Content" and a close, except a download: a request whose
// query holds "bytes=N" gets a 200 with a body of N bytes, streamed a block at
// a time. With "short" in the query too, the body stops (and the connection
// closes) after a tenth of what its Content-Length announced.

#include <QTcpServer>

namespace mosswick::lab {

class HttpResponder : public QTcpServer
{
public:
    explicit HttpResponder(QObject *parent = nullptr);
    bool start(); // on 127.0.0.1, a port the OS picks
    int requests() const { return m_requests; }
    QByteArray lastRequest() const { return m_lastRequest; }

private:
    void answer(QTcpSocket *socket, const QByteArray &request);

    int m_requests = 0;
    QByteArray m_lastRequest;
};

} // namespace mosswick::lab
