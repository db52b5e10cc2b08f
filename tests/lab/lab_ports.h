#pragma once

#include <QHostAddress>

#include <chrono>

namespace mosswick::lab {

// A port the OS just handed out on 127.0.0.1 (released again for a child
// process to take).
quint16 freePort();

// Polls until a TCP connection to address:port succeeds, within `limit`.
bool waitUntilAccepting(const QHostAddress &address, quint16 port, std::chrono::milliseconds limit);

// Open file descriptors of this process.
int openDescriptorCount();

} // namespace mosswick::lab
