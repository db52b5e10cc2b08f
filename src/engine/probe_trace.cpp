#include "engine/probe_trace.h"

namespace mosswick {

namespace {

ProbeTraceSink &installedSink()
{
    static ProbeTraceSink sink;
    return sink;
}

} // namespace

void setProbeTrace(ProbeTraceSink sink)
{
    installedSink() = std::move(sink);
}

bool probeTraceOn()
{
    return bool(installedSink());
}

void traceProbe(const QString &ip, bool passed, const ProbePhases &phases)
{
    if (const ProbeTraceSink &sink = installedSink())
        sink(ip, passed, phases);
}

} // namespace mosswick
