#pragma once

// The test suite's last line: with MOSSWICK_LOOPBACK_ONLY set (the test
// harness sets it), the engine refuses to connect anywhere beyond 127.0.0.0/8,
// whatever routes the network namespace it runs in happens to have.

#include <QtGlobal>

namespace mosswick {

// `address` in network order, as it goes into a sockaddr_in.
bool connectAllowed(quint32 networkOrderAddress);

} // namespace mosswick
