#include "http_responder.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace mosswick::lab {

namespace {

constexpr qint64 kBlock = 64 * 1024;

// Keeps at most a couple of blocks queued on the socket, so that a body of
// any size takes the same memory here too.
void streamBody(QTcpSocket *socket, qint64 bytes)
{
    static const QByteArray block(kBlock, '\x5a');
    auto left = std::make_shared<qint64>(bytes);
    const auto refill = [socket, left] {
        while (*left > 0 && socket->bytesToWrite() < 2 * kBlock) {
            const qint64 n = std::min(kBlock, *left);
            socket->write(block.constData(), n);
            *left -= n;
        }
        if (*left == 0) {
            *left = -1;
            socket->disconnectFromHost(); // after what is queued has gone
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

} // namespace

HttpResponder::HttpResponder(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                if (request->contains("\r\n\r\n"))
                    return; // answered already
                *request += socket->readAll();
                if (request->contains("\r\n\r\n"))
                    answer(socket, *request);
            });
        }
    });
}

void HttpResponder::answer(QTcpSocket *socket, const QByteArray &request)
{
    ++m_requests;
    m_lastRequest = request;
    const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
    static const QRegularExpression bytesField(QStringLiteral("[?&]bytes=(\\d+)"));
    const QRegularExpressionMatch asked = bytesField.match(QString::fromLatin1(target));
    if (!asked.hasMatch()) {
        socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const qint64 bytes = asked.captured(1).toLongLong();
    const bool cutShort = target.contains("short");
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                  + QByteArray::number(bytes) + "\r\nConnection: close\r\n\r\n");
    streamBody(socket, cutShort ? bytes / 10 : bytes);
}

bool HttpResponder::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

} // namespace mosswick::lab
