/*
 * Serves the subscription documents over HTTP on a QTcpServer, one request per connection.
 * acceptPending admits sockets up to the connection limit and pauses accepting beyond it. Each
 * socket gets its own RequestReader and a single-shot idle timer. Once the reader completes or
 * refuses, answer writes a whole response and disconnects when it has been sent. finish tears the
 * socket down once, frees its slot and admits the next queued client.
 */
#include "serve/subscription_server.h"

#include "serve/access_token.h"

#include <QTcpSocket>
#include <QTimer>

namespace mosswick::serve {

namespace {

// Any status not listed gets the generic phrase "Error".
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 505: return "HTTP Version Not Supported";
    }
    return "Error";
}

// `extra` must already end in "\r\n", because the blank line that ends the head follows it
// directly.
QByteArray head(int status, const QByteArray &type, qsizetype length, const QByteArray &extra = {})
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    if (!type.isEmpty())
        out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(length) + "\r\n"
           "Cache-Control: no-store\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "Connection: close\r\n"
        + extra + "\r\n";
    return out;
}

// The document a target names, when its token is ours. The query, if any,
// is ignored: some clients add their own.
const QByteArray *documentFor(QByteArrayView target, QByteArrayView token, const SubscriptionDocuments &docs,
                              QByteArray *type)
{
    // "/abc/sub?x=1" is matched as "/abc/sub".
    if (const qsizetype query = target.indexOf('?'); query >= 0)
        target = target.first(query);
    // "/" TOKEN "/" NAME
    const qsizetype slash = target.indexOf('/', 1);
    // The token is the text between the leading character and the second slash, compared by
    // sameToken. A target with no second slash, such as "/abc", gets no document.
    if (slash < 0 || !sameToken(target.sliced(1, slash - 1), token))
        return nullptr;
    const QByteArrayView name = target.sliced(slash + 1);
    if (name == "sub") {
        *type = "text/plain; charset=utf-8";
        return &docs.subscription;
    }
    if (name == "links") {
        *type = "text/plain; charset=utf-8";
        return &docs.links;
    }
    // The JSON is offered only when a best link produced one; otherwise this name gets a 404 like
    // any unknown one.
    if (name == "v2ray.json" && !docs.v2rayJson.isEmpty()) {
        *type = "application/json";
        return &docs.v2rayJson;
    }
    return nullptr;
}

} // namespace

SubscriptionServer::SubscriptionServer(QByteArray token, ServerLimits limits, QObject *parent)
    : QObject(parent)
    , m_token(std::move(token))
    , m_limits(limits)
{
    // Past this many unclaimed connections, QTcpServer stops taking more from the kernel's queue.
    m_server.setMaxPendingConnections(m_limits.connections);
    connect(&m_server, &QTcpServer::newConnection, this, &SubscriptionServer::acceptPending);
}

SubscriptionServer::~SubscriptionServer()
{
    // Frees every socket while the server and its members still exist.
    close();
}

bool SubscriptionServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server.listen(address, port))
        return true;
    *error = m_server.errorString();
    return false;
}

void SubscriptionServer::close()
{
    m_server.close();
    // Sockets are children: each is closed and freed now, not at the next
    // turn of an event loop that may never come.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
        socket->disconnect();
        socket->abort();
        delete socket;
    }
    // Every socket is gone, so the count starts again from zero.
    m_open = 0;
}

void SubscriptionServer::acceptPending()
{
    // Stops at the connection limit or when no client is queued.
    while (m_open < m_limits.connections && m_server.hasPendingConnections()) {
        QTcpSocket *socket = m_server.nextPendingConnection();
        // Parented to the server, so that close() finds it with findChildren.
        socket->setParent(this);
        ++m_open;
        auto *reader = new RequestReader(m_limits.request);
        // A child of the socket: it dies with the socket, and answer finds it again through
        // findChild.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [this, socket] { finish(socket); });
        idle->start(m_limits.idle);
        // The reader is not a QObject child, so it is freed here, when its socket is destroyed.
        connect(socket, &QObject::destroyed, this, [reader] { delete reader; });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
        const auto read = [this, socket, reader, idle] {
            if (reader->state() != RequestReader::State::reading) {
                socket->readAll(); // after the answer: dropped
                return;
            }
            reader->feed(socket->readAll());
            if (reader->state() == RequestReader::State::reading)
                return;
            // Stopped here and restarted by answer, so writing the response gets a full idle
            // period of its own.
            idle->stop();
            answer(socket, *reader);
        };
        connect(socket, &QTcpSocket::readyRead, this, read);
        // A client queued while we were full may have sent its request
        // already: QTcpServer read it then, and no readyRead comes again.
        if (socket->bytesAvailable() > 0)
            read();
    }
    // Over the limit the kernel holds further clients until one closes.
    if (m_open >= m_limits.connections)
        m_server.pauseAccepting();
}

void SubscriptionServer::answer(QTcpSocket *socket, const RequestReader &request)
{
    QByteArray response;
    if (request.state() == RequestReader::State::refused) {
        // A 405 carries the Allow header that HTTP expects with it.
        const QByteArray allow = request.status() == 405 ? QByteArray("Allow: GET, HEAD\r\n") : QByteArray();
        response = head(request.status(), {}, 0, allow);
    } else {
        QByteArray type;
        const QByteArray *body = documentFor(request.target(), m_token, m_documents, &type);
        if (!body) {
            response = head(404, {}, 0);
        } else {
            // Counts every request given a document, HEAD included.
            ++m_served;
            response = head(200, type, body->size(),
                            "Profile-Update-Interval: " + QByteArray::number(m_documents.updateHours) + "\r\n");
            // HEAD gets the same headers and Content-Length as GET, but no body.
            if (request.method() == "GET")
                response += *body;
        }
    }
    socket->write(response);
    // Closed once written; a client that never reads is cut off by the idle
    // limit all the same.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
        // bytesWritten can fire several times; only the call that leaves nothing to write
        // disconnects.
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    });
    // A client that stops reading is cut off one idle period after the write.
    if (auto *idle = socket->findChild<QTimer *>())
        idle->start(m_limits.idle);
}

void SubscriptionServer::finish(QTcpSocket *socket)
{
    // Both the idle timeout and disconnected lead here; the property makes any later call do
    // nothing, so m_open drops only once.
    if (socket->property("finished").toBool())
        return;
    socket->setProperty("finished", true);
    socket->abort();
    // Deleted later, because finish can run from inside one of this socket's own signals.
    socket->deleteLater();
    --m_open;
    emit connectionClosed();
    // After close() the server no longer listens, and accepting stays off.
    if (m_server.isListening())
        m_server.resumeAccepting();
    // Admits a client that was left waiting while the limit was reached.
    acceptPending();
}

} // namespace mosswick::serve
