#pragma once

// One probe's connection: a non-blocking TCP socket and, once it is connected,
// one TLS session over it, driven by OpenSSL straight on the descriptor and
// watched by the event loop of the thread that made it. abort() may come from
// any thread: it shuts the socket down, which wakes whatever the probe awaits.

#include "engine/openssl_ptr.h"
#include "engine/scan_result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace mosswick {

// A step before the tunnel reply failed: the probe ends with (ip, false, 0).
struct ProbeAbandoned {
    ProbeFailure why = ProbeFailure::tlsOther;
    QString detail = {};
};

class ProbeConnection
{
public:
    ProbeConnection();
    ~ProbeConnection();
    ProbeConnection(const ProbeConnection &) = delete;
    ProbeConnection &operator=(const ProbeConnection &) = delete;

    // Each throws ProbeAbandoned saying why it failed.
    QCoro::Task<> connectTo(QString ip, quint16 port, std::chrono::milliseconds limit);
    // `domain` goes out as SNI and is the name the certificate must carry.
    QCoro::Task<> handshake(QString domain, std::chrono::milliseconds limit);
    QCoro::Task<> writeAll(QByteArray bytes, std::chrono::milliseconds limit);

    enum class Read { data, wait, ended };
    // Takes at most `max` decrypted bytes that are already at hand, without
    // waiting. `ended`: the peer closed (TCP FIN or TLS close_notify), the
    // connection failed, or it was aborted.
    Read readNow(QByteArray &into, qsizetype max);
    // Waits until readNow may give more; false when `limit` ran out first.
    QCoro::Task<bool> waitReadable(std::chrono::milliseconds limit);

    // Set when the data ended by a TLS failure (an alert, a bad record)
    // rather than by the peer closing: the reason to report.
    std::optional<ProbeAbandoned> readFailure() const { return m_readFailure; }

    void abort();
    bool isAborted() const { return m_aborted.load(); }

private:
    enum class Direction { read, write, either };
    struct Ready;
    friend struct Ready;
    QCoro::Task<bool> waitFor(Direction direction, std::chrono::milliseconds limit);
    void arm(Direction direction, std::chrono::milliseconds limit, std::coroutine_handle<> waiting);
    void wake(bool timedOut);
    ProbeAbandoned tlsFailure(int sslError) const;

    int m_fd = -1;
    SslPtr m_ssl; // freed without close_notify: the connection is simply dropped
    QSocketNotifier *m_readable = nullptr;
    QSocketNotifier *m_writable = nullptr;
    QTimer *m_timer = nullptr;
    std::coroutine_handle<> m_waiting;
    bool m_timedOut = false;
    Direction m_wantAfterRead = Direction::read; // what a blocked read waits for
    std::optional<ProbeAbandoned> m_readFailure;
    std::atomic<bool> m_aborted{false};
};

} // namespace mosswick
