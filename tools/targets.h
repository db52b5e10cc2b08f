#pragma once

// What a scan probes: targets as people write them, turned into one ordered
// list of addresses (each address once, in the order first named).
//   a.b.c  or  a.b.c.     the /24: a.b.c.1 .. a.b.c.254
//   a.b.c.d               that one address
//   a.b.c.0/N, N <= 24    each /24 of the block in turn (.1 .. .254 of each)
// Octets are plain decimal 0-255 without leading zeros: shorthand, octal, hex
// and stray spaces are refused, since they would name other hosts.

#include <QString>
#include <QStringList>

#include <optional>

namespace mosswick::cli {

// The message for a text that is not four plain decimal octets (isPlainIpv4).
QString notAnAddress(const QString &text);

struct TargetsOrError {
    QStringList addresses;
    QString error; // set on the first bad target; addresses is then empty
};

// Expands targets in order. Blocks larger than a /16 are refused.
TargetsOrError expandTargets(const QStringList &targets);

// Targets of a file: one a line; blank lines and "#" comments (whole lines or
// the rest of a line) are skipped, spaces around a target are trimmed.
// None when the file cannot be read (error says why).
std::optional<QStringList> readTargetFile(const QString &path, QString *error);

} // namespace mosswick::cli
