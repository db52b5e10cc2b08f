#include "engine/socket_event.h"

#include <QCoreApplication>
#include <QSslSocket>

namespace mosswick {

SocketEvent::SocketEvent(QAbstractSocket *socket, std::chrono::milliseconds timeout)
    : m_wait(std::make_unique<Wait>())
{
    m_wait->socket = socket;
    m_wait->timeout = timeout;
}

void SocketEvent::await_suspend(std::coroutine_handle<> awaiting)
{
    Wait *w = m_wait.get();
    w->awaiting = awaiting;
    QAbstractSocket *s = w->socket.data();
    QObject *context = &w->context;
    const auto any = [w] { w->wake(false); };
    QObject::connect(s, &QIODevice::readyRead, context, any);
    QObject::connect(s, &QIODevice::bytesWritten, context, any);
    QObject::connect(s, &QIODevice::readChannelFinished, context, any);
    QObject::connect(s, &QIODevice::aboutToClose, context, any);
    QObject::connect(s, &QAbstractSocket::connected, context, any);
    QObject::connect(s, &QAbstractSocket::disconnected, context, any);
    QObject::connect(s, &QAbstractSocket::stateChanged, context, any);
    QObject::connect(s, &QAbstractSocket::errorOccurred, context, any);
    QObject::connect(s, &QObject::destroyed, context, any);
    if (auto *ssl = qobject_cast<QSslSocket *>(s)) {
        QObject::connect(ssl, &QSslSocket::encrypted, context, any);
        QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, context, any);
        QObject::connect(ssl, &QSslSocket::sslErrors, context, any);
    }
    if (w->timeout.count() >= 0) {
        w->timer.setSingleShot(true);
        w->timer.setTimerType(Qt::PreciseTimer); // limits of 2.4 s must not fire 5% early
        QObject::connect(&w->timer, &QTimer::timeout, context, [w] { w->wake(true); });
        w->timer.start(w->timeout);
    }
}

void SocketEvent::Wait::wake(bool byTimeout)
{
    if (woken)
        return;
    woken = true;
    timedOut = byTimeout;
    timer.stop();
    if (socket)
        QObject::disconnect(socket, nullptr, &context, nullptr);
    // Resume from the event loop, not from inside the socket's own signal: the
    // coroutine may go on to destroy that very socket.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [h = awaiting] { h.resume(); }, Qt::QueuedConnection);
}

} // namespace mosswick
