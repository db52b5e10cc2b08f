#pragma once

// The server's side of the tunnel: WebSocket frames (unmasked, no extensions)
// whose data, once the VLESS response header (version, add-on length,
// add-ons) is skipped, is the byte stream of the connection inside the
// tunnel. Fed piece by piece as bytes arrive; keeps only a frame header, so a
// stream of any length takes constant memory.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace mosswick {

class TunnelStream
{
public:
    enum class State {
        open,   // more may come
        closed, // the server sent a close frame
        broken, // not WebSocket frames of a VLESS response (see problem())
    };

    // Appends to `tunnelled` the tunnel's bytes that `bytes` carry. Bytes
    // after a close frame or a fault are ignored.
    void feed(QByteArrayView bytes, QByteArray &tunnelled);

    State state() const { return m_state; }
    QString problem() const { return m_problem; }

private:
    void fail(const char *problem);
    bool headerComplete();
    void takePayload(QByteArrayView payload, QByteArray &tunnelled);

    State m_state = State::open;
    QString m_problem;
    QByteArray m_header;       // the frame header being read
    quint64 m_payloadLeft = 0; // of the current frame
    bool m_inFrame = false;
    bool m_dataFrame = false;  // the current frame carries tunnel data
    bool m_inMessage = false;  // a fragmented data message awaits its continuation
    int m_vlessStep = 0;       // 0: version, 1: add-on length, 2: add-ons, 3: tunnel data
    int m_addonsLeft = 0;
};

} // namespace mosswick
