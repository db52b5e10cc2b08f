#pragma once

// The stand-in for the public connectivity-check host: answers every request
// with "HTTP/1.1 204 No Content" and closes. v2ray's freedom outbound is
// redirected here, since the lab has no DNS.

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
    int m_requests = 0;
    QByteArray m_lastRequest;
};

} // namespace mosswick::lab
