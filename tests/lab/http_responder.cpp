#include "http_responder.h"

#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>

namespace mosswick::lab {

namespace {

constexpr qint64 kBlock = 64 * 1024;

// Streams a body of `bytes`, in chunks of kBlock when `chunked`, keeping at
// most a couple of blocks queued on the socket, so that a body of any size
// takes the same memory here too. Only `sent` bytes of it go out when that is
// fewer (a chunk is then cut inside); the connection closes after them.
void streamBody(QTcpSocket *socket, qint64 bytes, qint64 sent, bool chunked)
{
    static const QByteArray block(kBlock, '\x5a');
    struct Left {
        qint64 announced;
        qint64 toSend;
        bool finished = false;
    };
    auto left = std::make_shared<Left>(Left{bytes, sent});
    const auto refill = [socket, left, chunked] {
        while (left->toSend > 0 && socket->bytesToWrite() < 2 * kBlock) {
            const qint64 n = std::min(kBlock, left->announced);
            const qint64 part = std::min(n, left->toSend);
            if (chunked)
                socket->write(QByteArray::number(n, 16) + "\r\n");
            socket->write(block.constData(), part);
            if (chunked && part == n)
                socket->write("\r\n");
            left->announced -= n;
            left->toSend = part == n ? left->toSend - n : 0;
        }
        if (left->toSend == 0 && !left->finished) {
            left->finished = true;
            if (chunked && left->announced == 0)
                socket->write("0\r\n\r\n");
            socket->disconnectFromHost(); // after what is queued has gone
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

QByteArray headerValue(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

} // namespace

class HttpResponder::TlsListener : public QTcpServer
{
public:
    TlsListener(HttpResponder *responder, QSslCertificate certificate, QSslKey key)
        : QTcpServer(responder), m_responder(responder), m_certificate(std::move(certificate)), m_key(std::move(key))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // the client has no certificate
        m_responder->take(socket, true);
        socket->startServerEncryption();
    }

private:
    HttpResponder *m_responder;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

HttpResponder::HttpResponder(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection())
            take(socket, false);
    });
}

void HttpResponder::take(QTcpSocket *socket, bool overTls)
{
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, overTls] {
        if (request->contains("\r\n\r\n"))
            return; // answered already
        *request += socket->readAll();
        if (request->contains("\r\n\r\n"))
            answer(socket, *request, overTls);
    });
}

void HttpResponder::answer(QTcpSocket *socket, const QByteArray &request, bool overTls)
{
    ++m_requests;
    m_lastRequest = request;
    m_lastOverTls = overTls;
    const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
    const auto moved = [&](const char *status, const QByteArray &location) {
        socket->write("HTTP/1.1 " + QByteArray(status) + "\r\nLocation: " + location
                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    };
    if (target.contains("moved=https"))
        return moved("301 Moved Permanently",
                     "https://" + headerValue(request, "Host") + QByteArray(target).replace("moved=https", "moved=done"));
    if (target.contains("moved=away"))
        return moved("301 Moved Permanently", "https://elsewhere.lab.test" + target);
    if (target.contains("moved=again"))
        return moved("302 Found", target);

    static const QRegularExpression bytesField(QStringLiteral("[?&]bytes=(\\d+)"));
    const QRegularExpressionMatch asked = bytesField.match(QString::fromLatin1(target));
    if (!asked.hasMatch()) {
        socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const qint64 bytes = asked.captured(1).toLongLong();
    const bool chunked = target.contains("chunked");
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                  + (chunked ? QByteArray("Transfer-Encoding: chunked") : "Content-Length: " + QByteArray::number(bytes))
                  + "\r\nConnection: close\r\n\r\n");
    if (target.contains("stall"))
        return; // and nothing more, until the client gives up
    streamBody(socket, bytes, target.contains("short") ? bytes / 10 : bytes, chunked);
}

bool HttpResponder::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

bool HttpResponder::serveTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_tls = new TlsListener(this, certificate, key);
    return m_tls->listen(QHostAddress::LocalHost, 0);
}

quint16 HttpResponder::tlsPort() const
{
    return m_tls ? m_tls->serverPort() : 0;
}

} // namespace mosswick::lab
