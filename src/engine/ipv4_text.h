#pragma once

#include <QString>
#include <QStringView>

namespace mosswick {

// True for exactly four decimal octets 0-255 joined by dots, with no leading
// zeros, no sign and no white space: "69.46.46.1". The shorthand, octal and
// hex forms a resolver would also take ("127.1", "0177.0.0.1", "0x7f.0.0.1")
// name other hosts than the text shows, so they are refused.
bool isPlainIpv4(QStringView text);

// The plain dotted form of an address held as a number: "a.b.c.d".
QString dottedQuad(quint32 address);

} // namespace mosswick
