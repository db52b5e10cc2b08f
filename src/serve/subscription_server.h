#pragma once

// The subscription over plain HTTP, on QTcpServer with a bounded reader of
// our own: /TOKEN/sub, /TOKEN/links and /TOKEN/v2ray.json; any other path
// gets a bare 404. One request a connection, GET and HEAD only; at most
// `connections` clients at once (further ones wait in the kernel's queue), and
// each must send its request within `idle` of connecting or is cut off.

#include "serve/request_reader.h"
#include "serve/subscription_documents.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <chrono>

namespace mosswick::serve {

struct ServerLimits {
    int connections = 16;
    std::chrono::milliseconds idle{10000};
    RequestLimits request;
};

class SubscriptionServer : public QObject
{
    Q_OBJECT
public:
    explicit SubscriptionServer(QByteArray token, ServerLimits limits = {}, QObject *parent = nullptr);
    ~SubscriptionServer() override;

    // False with `error` (the address in use, not an address of this machine…).
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    void close();
    quint16 port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }

    void setDocuments(SubscriptionDocuments documents) { m_documents = std::move(documents); }
    const SubscriptionDocuments &documents() const { return m_documents; }

    int connectionCount() const { return m_open; }
    // Requests answered with a document (not 404 or a refusal), for the log.
    qint64 served() const { return m_served; }

signals:
    // A connection closed (tests wait on it).
    void connectionClosed();

private:
    void acceptPending();
    void answer(class QTcpSocket *socket, const RequestReader &request);
    void finish(QTcpSocket *socket);

    QByteArray m_token;
    ServerLimits m_limits;
    QTcpServer m_server;
    SubscriptionDocuments m_documents;
    int m_open = 0;
    qint64 m_served = 0;
};

} // namespace mosswick::serve
