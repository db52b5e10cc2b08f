#pragma once

// A TLS 1.2 edge that turns on the client mid-connection: it answers the
// upgrade with 101, and when the frame arrives it asks for a renegotiation
// that demands a client certificate. The probe has none, so the edge ends the
// session with a fatal alert. OpenSSL on a thread of its own, one connection
// at a time, blocking: the simplest server that can renegotiate.

#include "lab_ca.h"

#include <QHostAddress>

#include <atomic>
#include <thread>

namespace mosswick::lab {

class RenegotiatingEdge
{
public:
    RenegotiatingEdge(LabCa &ca, const QString &domain);
    ~RenegotiatingEdge();
    RenegotiatingEdge(const RenegotiatingEdge &) = delete;
    RenegotiatingEdge &operator=(const RenegotiatingEdge &) = delete;

    // Listens on address:port (0: one the OS picks) and serves from a thread.
    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return m_port; }
    // Renegotiations the edge asked for.
    int renegotiations() const { return m_renegotiations.load(); }

private:
    void serve();
    void play(int fd);

    LeafFiles m_leaf;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_renegotiations{0};
    std::thread m_thread;
};

} // namespace mosswick::lab
