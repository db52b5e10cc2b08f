#include "engine/route_guard.h"

#include "engine/route_check.h"

#include <netinet/in.h>

namespace mosswick {

bool connectAllowed(quint32 networkOrderAddress)
{
    static const bool loopbackOnly = !qEnvironmentVariableIsEmpty("MOSSWICK_LOOPBACK_ONLY");
    return !loopbackOnly || isLoopback(ntohl(networkOrderAddress));
}

} // namespace mosswick
