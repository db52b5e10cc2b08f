#pragma once

// What a scan probes: targets as people write them, turned into one ordered
// list of addresses (each address once, in the order first named).
//   a.b.c  or  a.b.c.     the /24: a.b.c.1 .. a.b.c.254
//   a.b.c.d               that one address
//   a.b.c.0/N, N <= 24    each /24 of the block in turn (.1 .. .254 of each)
// Octets are plain decimal 0-255 without leading zeros: shorthand, octal, hex
// and stray spaces are refused, since they would name other hosts.

#include "engine/discovery_sampling.h"
#include "engine/probe_pool.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace mosswick::cli {

// At most what a /8 holds (65,536 /24s of 254 addresses): beyond that a scan
// runs for days and its list alone would take memory by the gigabyte.
inline constexpr qint64 kMostAddresses = qint64(65536) * 254;

// The message for a text that is not four plain decimal octets (isPlainIpv4).
QString notAnAddress(const QString &text);

// Blocks named so far. A block named again, or lying inside one named before,
// adds nothing and is never walked: a file of repeated lines costs its reading,
// not a walk of every line's addresses. (Blocks on /N bounds either nest or
// lie apart, so looking at the few blocks that could hold one is enough.)
class NamedBlocks
{
public:
    // False when `block` lies inside one named before; remembers it otherwise.
    bool addIfNew(const Ipv4Block &block);
    // `block` lies inside one named, other than itself.
    bool holdsInside(const Ipv4Block &block) const;

private:
    std::unordered_set<quint64> m_blocks;
};

// The blocks that add something, in the order named.
QList<Ipv4Block> newBlocksOnly(const QList<Ipv4Block> &blocks);
// The /24s the blocks hold together, counted without walking them.
qint64 subnetCount(const QList<Ipv4Block> &blocks);

// One target as written and where it came from: "ranges.txt:4" for a line of
// a file, empty for a command-line argument.
struct Target {
    QString text;
    QString origin;
};

// Addresses in test order, 4 bytes each; copies share one list.
class AddressList
{
public:
    AddressList() = default;
    explicit AddressList(std::vector<quint32> addresses);
    qsizetype size() const { return m_addresses ? qsizetype(m_addresses->size()) : 0; }
    QString at(qsizetype i) const;
    // The list in the form the engine's worker pool takes (sharing it).
    AddressSequence sequence() const;

private:
    std::shared_ptr<const std::vector<quint32>> m_addresses;
};

struct AddressesOrError {
    AddressList addresses;
    QString error; // set on the first bad target, or when there are too many
};

// Expands targets in order. Blocks larger than a /16 are refused, and so are
// targets holding more than kMostAddresses addresses together. `looks`, when
// given, counts the hosts looked at: the work before the first probe.
AddressesOrError expandAddresses(const QList<Target> &targets, qint64 *looks = nullptr);

struct TargetsOrError {
    QStringList addresses;
    QString error; // set on the first bad target; addresses is then empty
};

// expandAddresses for arguments, as text.
TargetsOrError expandTargets(const QStringList &targets);

// Targets of a file ("-": standard input), one a line; blank lines and "#"
// comments (whole lines or the rest of a line) are skipped, spaces around a
// target are trimmed, and a target written again is kept only where first
// named. None when the file cannot be read (error says why).
std::optional<QList<Target>> readTargets(const QString &path, QString *error);
std::optional<QStringList> readTargetFile(const QString &path, QString *error);

} // namespace mosswick::cli
