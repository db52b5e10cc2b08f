#pragma once

// The one TLS client configuration shared by every probe of the process:
// the system's trusted roots (plus any added ones), peer verification on,
// ALPN "http/1.1". Built on first use.

#include <QSslConfiguration>

namespace mosswick {

inline constexpr char kAlpnProtocol[] = "http/1.1";

const QSslConfiguration &probeTlsConfiguration();

} // namespace mosswick
