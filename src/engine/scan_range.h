#pragma once

// The one boundary between a range scanned whole and one discovered, for the
// window and the command line alike:
//   a.b.c (or a.b.c.)      one /24, scanned whole
//   a.b.c.d/N, N 16..24    every /24 of the block, scanned whole
//   a.b.c.d/N, N 8..15     discovered: samples of every /24, then the best whole

#include "engine/discovery_sampling.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace mosswick {

// The largest block scanned address by address: a /16 is 256 /24s, 65,024
// addresses. Larger blocks, up to kLargestDiscoveryBlock, are discovered.
inline constexpr int kLargestScanBlock = 16;

struct ScanRange {
    Ipv4Block block;

    bool discovered() const { return block.prefix < kLargestScanBlock; }
    int subnetCount() const { return 1 << (24 - block.prefix); }
    // "a.b.c." for one /24 (the form the subnet scan takes), "a.b.c.d/N" otherwise.
    QString text() const;
    // "a.b.c." of the block's first /24.
    QString firstSubnet() const;
};

enum class RangeProblem {
    none,
    notThreeOctets, // no slash, and not three plain octets
    notBlock,       // a slash, but not a.b.c.d/N with plain numbers
    tooLarge,       // N below kLargestDiscoveryBlock
    tooSmall,       // N above 24
    hostBits,       // the address is not the block's start
};

struct RangeOrProblem {
    std::optional<ScanRange> range;
    RangeProblem problem = RangeProblem::none;
    int prefix = 0;       // as written, for tooLarge / tooSmall / hostBits
    QString blockStart;   // for hostBits: "a.b.c.d/N" with the host bits cleared
};

RangeOrProblem parseScanRange(QStringView text);

} // namespace mosswick
