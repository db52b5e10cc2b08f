#pragma once

// Which network a run was measured on, as the history keeps it: a keyed
// digest of the network's facts (network_facts.h) under a random key of this
// installation, so that the file never holds a gateway's hardware address or
// a Wi-Fi name, and its digests mean nothing on another machine.

#include "history/network_facts.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace mosswick::history {

// HMAC-SHA-256 of the facts under `key`, cut to 16 bytes, in hex; empty when
// the network is not known or there is no key.
QString networkDigest(const QByteArray &key, const NetworkFacts &facts);

// The installation's key: 32 random bytes in network_key in the
// configuration folder (~/.config/Mosswick/), made readable by its owner only
// on first use. Empty, with *error saying why, when it cannot be read or made.
QByteArray networkKey(QString *error);
QString networkKeyPath();

// The digest of the network the machine is on now; empty when unknown.
QString currentNetwork();

// Where currentNetwork() takes the facts from (readNetworkFacts unless
// replaced, as tests do). Returns the source before.
using NetworkFactsSource = std::function<NetworkFacts()>;
NetworkFactsSource setNetworkFactsSource(NetworkFactsSource source);

} // namespace mosswick::history
