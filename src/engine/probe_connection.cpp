#include "engine/probe_connection.h"

#include "engine/route_guard.h"
#include "engine/server_name.h"
#include "engine/tls_context.h"
#include "engine/tls_peer_check.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mosswick {

namespace {

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

struct ProbeConnection::Ready {
    ProbeConnection *connection;
    Direction direction;
    std::chrono::milliseconds limit;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { connection->arm(direction, limit, waiting); }
    bool await_resume() const noexcept { return !connection->m_timedOut; }
};

ProbeConnection::ProbeConnection()
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
    if (m_fd < 0)
        return;
    m_readable = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    m_writable = new QSocketNotifier(m_fd, QSocketNotifier::Write);
    m_timer = new QTimer;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer); // limits of 2.4 s must not fire 5% early
    // The probe resumes right inside these signals, and may end and destroy
    // this connection there: the three objects are only ever deleted later.
    QObject::connect(m_readable, &QSocketNotifier::activated, m_readable, [this] { wake(false); });
    QObject::connect(m_writable, &QSocketNotifier::activated, m_writable, [this] { wake(false); });
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { wake(true); });
}

ProbeConnection::~ProbeConnection()
{
    m_ssl.reset();
    for (QObject *watcher : {static_cast<QObject *>(m_readable), static_cast<QObject *>(m_writable),
                             static_cast<QObject *>(m_timer)}) {
        if (!watcher)
            continue;
        QObject::disconnect(watcher, nullptr, nullptr, nullptr);
        watcher->deleteLater();
    }
    if (m_readable) {
        m_readable->setEnabled(false); // before the descriptor goes away
        m_writable->setEnabled(false);
        m_timer->stop();
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void ProbeConnection::abort()
{
    if (m_aborted.exchange(true) || m_fd < 0)
        return;
    ::shutdown(m_fd, SHUT_RDWR);
}

void ProbeConnection::arm(Direction direction, std::chrono::milliseconds limit, std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    m_timedOut = false;
    m_readable->setEnabled(direction != Direction::write);
    m_writable->setEnabled(direction != Direction::read);
    if (limit.count() >= 0)
        m_timer->start(limit);
}

void ProbeConnection::wake(bool timedOut)
{
    if (!m_waiting)
        return;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    m_timer->stop();
    m_timedOut = timedOut;
    std::exchange(m_waiting, {}).resume(); // `this` may be gone after this line
}

QCoro::Task<bool> ProbeConnection::waitFor(Direction direction, std::chrono::milliseconds limit)
{
    const bool woken = co_await Ready{this, direction, limit};
    co_return woken;
}

QCoro::Task<> ProbeConnection::connectTo(QString ip, quint16 port, std::chrono::milliseconds limit)
{
    if (m_fd < 0)
        throw ProbeAbandoned{ProbeFailure::refused, systemError(errno)};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.toLatin1().constData(), &to.sin_addr) != 1)
        throw ProbeAbandoned{ProbeFailure::badAddress};
    if (!connectAllowed(to.sin_addr.s_addr))
        throw ProbeAbandoned{ProbeFailure::refused, QStringLiteral("not loopback: refused under test")};

    const QDeadlineTimer deadline(limit);
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        throw ProbeAbandoned{ProbeFailure::refused, systemError(errno)};
    while (true) {
        if (m_aborted)
            throw ProbeAbandoned{ProbeFailure::aborted};
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            throw ProbeAbandoned{ProbeFailure::refused, systemError(error)};
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0)
            break;
        if (deadline.hasExpired())
            throw ProbeAbandoned{ProbeFailure::connectTimeout};
        co_await waitFor(Direction::either, remaining(deadline));
    }
    // Without it the upgrade request, written right behind the TLS 1.3
    // Finished, waits for that record's ACK: a round trip (or a delayed ACK)
    // that is no part of the exchange would be added to every delay.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

ProbeAbandoned ProbeConnection::tlsFailure(int sslError) const
{
    if (m_aborted)
        return {ProbeFailure::aborted};
    return handshakeFailure(m_ssl.get(), sslError);
}

QCoro::Task<> ProbeConnection::handshake(QString domain, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    const std::optional<QString> onWire = serverNameOnWire(domain);
    if (!onWire)
        throw ProbeAbandoned{ProbeFailure::badServerName};
    const QByteArray name = onWire->toLatin1();
    SSL_CTX *context = probeTlsContext();
    m_ssl.reset(context ? SSL_new(context) : nullptr);
    BioPtr socket(m_ssl ? newProbeSocketBio(m_fd) : nullptr);
    if (!socket)
        throw ProbeAbandoned{ProbeFailure::tlsOther, QStringLiteral("TLS set-up failed: ") + lastTlsError()};
    SSL_set_bio(m_ssl.get(), socket.get(), socket.get());
    socket.release(); // now the session's
    if (!requirePeerName(m_ssl.get(), name))
        throw ProbeAbandoned{ProbeFailure::tlsOther, QStringLiteral("cannot set the certificate's name check")};
    SSL_set_connect_state(m_ssl.get());
    while (true) {
        ERR_clear_error();
        const int done = SSL_do_handshake(m_ssl.get());
        if (done == 1)
            break;
        const int error = SSL_get_error(m_ssl.get(), done);
        if (m_aborted || (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE))
            throw tlsFailure(error);
        if (deadline.hasExpired())
            throw ProbeAbandoned{ProbeFailure::tlsOther, QStringLiteral("TLS handshake timed out")};
        co_await waitFor(error == SSL_ERROR_WANT_READ ? Direction::read : Direction::write, remaining(deadline));
    }
    if (!peerCertificateNames(m_ssl.get(), name))
        throw ProbeAbandoned{ProbeFailure::tlsWrongName, QStringLiteral("certificate does not name the server")};
}

QCoro::Task<> ProbeConnection::writeAll(QByteArray bytes, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (true) {
        if (m_aborted)
            throw ProbeAbandoned{ProbeFailure::aborted};
        ERR_clear_error();
        const int written = SSL_write(m_ssl.get(), bytes.constData(), int(bytes.size()));
        if (written > 0)
            co_return; // all of it: partial writes are not enabled
        const int error = SSL_get_error(m_ssl.get(), written);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            throw ProbeAbandoned{ProbeFailure::tlsOther, QStringLiteral("write failed")};
        if (deadline.hasExpired())
            throw ProbeAbandoned{ProbeFailure::tlsOther, QStringLiteral("write timed out")};
        co_await waitFor(error == SSL_ERROR_WANT_READ ? Direction::read : Direction::write, remaining(deadline));
    }
}

ProbeConnection::Read ProbeConnection::readNow(QByteArray &into, qsizetype max)
{
    if (m_aborted || !m_ssl)
        return Read::ended;
    into.resize(max);
    ERR_clear_error();
    const int n = SSL_read(m_ssl.get(), into.data(), int(max));
    if (n > 0) {
        into.truncate(n);
        return Read::data;
    }
    into.clear();
    switch (SSL_get_error(m_ssl.get(), n)) {
    case SSL_ERROR_WANT_READ:
        m_wantAfterRead = Direction::read;
        return Read::wait;
    case SSL_ERROR_WANT_WRITE:
        m_wantAfterRead = Direction::write;
        return Read::wait;
    case SSL_ERROR_SSL: // an alert or a broken record: the data has ended, by a TLS failure
        if (!m_readFailure)
            m_readFailure = ProbeAbandoned{protocolTooOld() ? ProbeFailure::tlsTooOld : ProbeFailure::tlsOther,
                                           lastTlsError()};
        return Read::ended;
    default: // close_notify, TCP end or reset: the data has ended
        return Read::ended;
    }
}

QCoro::Task<bool> ProbeConnection::waitReadable(std::chrono::milliseconds limit)
{
    const bool woken = co_await waitFor(m_wantAfterRead, limit);
    co_return woken;
}

} // namespace mosswick
