#include "throttled_relay.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace mosswick::lab {

namespace {

constexpr qint64 kQueued = 64 * 1024; // held on either side at most
constexpr int kTickMs = 2;

} // namespace

// One relayed connection; deletes itself when either side is gone.
class ThrottledRelay::Pipe : public QObject
{
public:
    Pipe(QTcpSocket *client, const QHostAddress &target, quint16 port, qint64 rate, QObject *parent)
        : QObject(parent), m_client(client), m_edge(new QTcpSocket(this)), m_rate(rate)
    {
        client->setParent(this);
        m_edge->setReadBufferSize(kQueued); // the edge waits while its bytes queue here
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(kTickMs);
        m_clock.start();
        connect(&m_tick, &QTimer::timeout, this, [this] { pump(); });
        connect(m_edge, &QTcpSocket::readyRead, this, [this] { pump(); });
        connect(m_client, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(m_client, &QTcpSocket::readyRead, this, [this] { m_edge->write(m_client->readAll()); });
        connect(m_edge, &QTcpSocket::connected, this, [this] { m_edge->write(m_client->readAll()); });
        connect(m_edge, &QTcpSocket::disconnected, this, [this] {
            m_edgeClosed = true;
            pump();
        });
        connect(m_client, &QTcpSocket::disconnected, this, [this] {
            m_edge->abort();
            deleteLater();
        });
        connect(m_edge, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                m_client->abort();
        });
        m_edge->connectToHost(target, port);
    }

private:
    void pump()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_tokens = std::min<double>(kBurstBytes, m_tokens + double(m_rate) * double(now - m_lastNs) / 1e9);
        m_lastNs = now;
        while (m_tokens >= 1 && m_edge->bytesAvailable() > 0 && m_client->bytesToWrite() < kQueued) {
            const QByteArray piece = m_edge->read(qint64(m_tokens));
            m_client->write(piece);
            m_tokens -= double(piece.size());
        }
        if (m_edge->bytesAvailable() > 0) {
            if (!m_tick.isActive())
                m_tick.start();
        } else {
            m_tick.stop();
            if (m_edgeClosed)
                m_client->disconnectFromHost(); // once what is queued has gone
        }
    }

    QTcpSocket *m_client;
    QTcpSocket *m_edge;
    qint64 m_rate;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    double m_tokens = kBurstBytes;
    bool m_edgeClosed = false;
};

ThrottledRelay::ThrottledRelay(qint64 bytesPerSecond, QObject *parent)
    : QObject(parent), m_rate(bytesPerSecond)
{
}

bool ThrottledRelay::listen(const QHostAddress &address, quint16 port, const QHostAddress &target, quint16 targetPort)
{
    m_target = target;
    m_targetPort = targetPort;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server->nextPendingConnection())
            new Pipe(client, m_target, m_targetPort, m_rate, this);
    });
    return m_server->listen(address, port);
}

} // namespace mosswick::lab
