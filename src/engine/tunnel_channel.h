#pragma once

// The connection to a host inside an open tunnel, as a byte stream: what is
// sent goes out in masked WebSocket frames (the first behind the VLESS request
// header naming the host), what comes back is unwrapped from the server's
// frames; with TLS inside the tunnel, both also pass through that session.

#include "engine/probe_connection.h"
#include "engine/tunnel_stream.h"
#include "engine/tunnel_tls.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace mosswick {

class TunnelChannel
{
public:
    // `buffered`: bytes already read behind the upgrade reply. `host` in its
    // wire form, at most 255 bytes.
    TunnelChannel(ProbeConnection *connection, QByteArray buffered, QByteArray userId, QString host, quint16 port);
    ~TunnelChannel();

    // TLS with `host` inside the tunnel, complete within `deadline`; from then
    // on everything sent and read goes through it (its last message goes out
    // with the first send()). Throws ProbeAbandoned.
    QCoro::Task<> startTls(QDeadlineTimer deadline);

    // Sends `bytes` to the host. Throws ProbeAbandoned.
    QCoro::Task<> send(QByteArray bytes);

    // The host's bytes that are at hand, without waiting (`into` is replaced).
    ProbeConnection::Read readNow(QByteArray &into);
    // Waits until readNow may give more; false when `limit` ran out first.
    QCoro::Task<bool> waitReadable(std::chrono::milliseconds limit);
    // Bytes the inner TLS session has to send (a reply to the host's own
    // messages): send() them, with nothing added.
    bool hasOutgoing() const;

    // Why the stream ended, when it was not the host or the server closing:
    // the tunnel's TLS, frames that are no VLESS response, the inner TLS.
    std::optional<ProbeAbandoned> failure() const;

private:
    ProbeConnection::Read readTunnel(QByteArray &into);
    ProbeAbandoned hostTlsFailure(const QString &detail) const;
    QCoro::Task<> sendRaw(QByteArray bytes);

    ProbeConnection *m_connection;
    QByteArray m_raw; // reused for every read
    QByteArray m_sealed;
    TunnelStream m_stream;
    std::unique_ptr<TunnelTls> m_tls;
    QByteArray m_userId;
    QByteArray m_host;
    quint16 m_port;
    bool m_headerSent = false;
    bool m_tunnelEnded = false;
};

} // namespace mosswick
