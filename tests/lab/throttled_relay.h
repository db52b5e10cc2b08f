#pragma once

// A throttled path in front of an edge: a TCP relay that passes what the
// client sends on at once and what the edge sends back at a set rate (a token
// bucket of kBurstBytes, so an idle connection saves up no more than that).
// nginx can't stand in for it: its limit_rate leaves upgraded (WebSocket)
// connections alone.

#include <QHostAddress>
#include <QObject>

class QTcpServer;

namespace mosswick::lab {

class ThrottledRelay : public QObject
{
public:
    static constexpr qint64 kBurstBytes = 16 * 1024;

    explicit ThrottledRelay(qint64 bytesPerSecond, QObject *parent = nullptr);

    // Listens on address:port and relays every connection to target:targetPort.
    bool listen(const QHostAddress &address, quint16 port, const QHostAddress &target, quint16 targetPort);
    qint64 bytesPerSecond() const { return m_rate; }

private:
    class Pipe;
    qint64 m_rate;
    QTcpServer *m_server = nullptr;
    QHostAddress m_target;
    quint16 m_targetPort = 0;
};

} // namespace mosswick::lab
