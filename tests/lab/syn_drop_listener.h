#pragma once

// A listening socket whose accept queue is kept full, so the kernel drops every
// further SYN to it without an answer: an address that looks filtered.

#include <QHostAddress>
#include <QList>

namespace mosswick::lab {

class SynDropListener
{
public:
    explicit SynDropListener(const QHostAddress &address);
    ~SynDropListener();
    SynDropListener(const SynDropListener &) = delete;
    SynDropListener &operator=(const SynDropListener &) = delete;

    bool ok() const { return m_port != 0; }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    QList<int> m_fillers; // connections that fill the queue, never accepted
    quint16 m_port = 0;
};

} // namespace mosswick::lab
