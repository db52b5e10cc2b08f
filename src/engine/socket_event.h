#pragma once

// Awaits the next thing that happens to a socket (data, connection or state
// change, error, bytes written, TLS handshake done, destruction) or a timeout.
// A wake only means "look again": callers loop on their own condition.

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

namespace mosswick {

class SocketEvent
{
public:
    // A negative timeout waits without limit.
    SocketEvent(QAbstractSocket *socket, std::chrono::milliseconds timeout);

    bool await_ready() const noexcept { return m_wait->socket.isNull(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    // False when the time ran out before anything happened.
    bool await_resume() const noexcept { return !m_wait->timedOut; }

private:
    // Kept apart so the awaiter itself can be moved while no wait is armed.
    struct Wait {
        QPointer<QAbstractSocket> socket;
        std::chrono::milliseconds timeout;
        QObject context; // scope of the signal connections
        QTimer timer;
        std::coroutine_handle<> awaiting;
        bool woken = false;
        bool timedOut = false;
        void wake(bool timedOut);
    };
    std::unique_ptr<Wait> m_wait;
};

} // namespace mosswick
