#pragma once

// Where a probe's time went, for comparing one way of running the engine with
// another (a scan under the window against one from the terminal). Off unless
// a benchmark installs a sink; then every probe that got as far as the tunnel
// reply reports its phases on the engine thread.

#include <QString>

#include <functional>

namespace mosswick {

struct ProbePhases {
    qint64 connectUs = 0; // TCP handshake
    qint64 tlsUs = 0;     // TLS handshake, certificate check included
    qint64 upgradeUs = 0; // upgrade request written and its reply read
    qint64 replyUs = 0;   // VLESS frame written and the tunnel's answer read
    qint64 totalUs() const { return connectUs + tlsUs + upgradeUs + replyUs; }
};

using ProbeTraceSink = std::function<void(const QString &ip, bool passed, const ProbePhases &phases)>;

// Installs (or, with an empty sink, removes) the one sink. Set it while no
// probe runs; it is called on the engine thread.
void setProbeTrace(ProbeTraceSink sink);
// True while a sink is installed.
bool probeTraceOn();
void traceProbe(const QString &ip, bool passed, const ProbePhases &phases);

} // namespace mosswick
