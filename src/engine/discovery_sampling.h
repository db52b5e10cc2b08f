#pragma once

// What discovery samples: address blocks as people write them, the /24s they
// hold, and the order in which a few hosts of every /24 are tested.

#include "engine/ipv4_address.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace mosswick {

struct Ipv4Block {
    quint32 network = 0; // host bits clear
    int prefix = 24;
};

// Blocks from /8 (65,536 subnets) to /24.
constexpr int kLargestDiscoveryBlock = 8;

struct BlockOrError {
    std::optional<Ipv4Block> block;
    QString error; // why the text is not a block, to follow the text: "has host bits set: ..."
};

// "a.b.c.d/N" with N from 8 to 24 and no host bits set, or "a.b.c" (with or
// without a final dot) for that /24. Octets are plain decimal, as everywhere.
BlockOrError parseBlock(const QString &text);

// The network address of every /24 in the blocks, each once, in the order named.
QList<quint32> subnetsOf(const QList<Ipv4Block> &blocks);

// "a.b.c.0/24"
QString subnetName(quint32 subnet);

struct SampleSlot {
    quint32 subnet = 0; // network address of the /24
    int host = 1;       // 1 to 254
    QString address() const { return Ipv4Address(subnet | quint32(host)).text(); }
};

// The sampling passes: pass i tests host i of every /24, the /24s in an order
// shuffled anew for each pass, so no range sees two probes close together. The
// hosts of one /24 are distinct and random in 1..254 (at most 254 a /24).
QList<QList<SampleSlot>> samplingPasses(const QList<quint32> &subnets, int perSubnet, QRandomGenerator &random);

} // namespace mosswick
