#include "engine/discovery_sampling.h"

#include "engine/ipv4_address.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace mosswick {

namespace {

constexpr int kHosts = 254;

template <typename T>
void shuffle(QList<T> &items, QRandomGenerator &random)
{
    for (qsizetype i = items.size() - 1; i > 0; --i)
        std::swap(items[i], items[qsizetype(random.bounded(quint32(i + 1)))]);
}

} // namespace

BlockOrError parseBlock(const QString &text)
{
    const QString bad = QStringLiteral("is not a block: use a.b.c.0/N with N from %1 to 24, or a.b.c for one /24; "
                                       "octets are plain decimal 0-255")
                            .arg(kLargestDiscoveryBlock);
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) {
        const QStringView subnet = text.endsWith(u'.') ? QStringView(text).chopped(1) : QStringView(text);
        const std::optional<quint32> network = parsePlainOctets(subnet, 3);
        if (!network)
            return {std::nullopt, bad};
        return {Ipv4Block{*network << 8, 24}, {}};
    }
    const std::optional<Ipv4Address> address = Ipv4Address::parse(QStringView(text).left(slash));
    const std::optional<int> prefix = parsePlainNumber(QStringView(text).mid(slash + 1), 2);
    if (!address || !prefix)
        return {std::nullopt, bad};
    if (*prefix < kLargestDiscoveryBlock)
        return {std::nullopt, QStringLiteral("is larger than a /%1, the largest block taken").arg(kLargestDiscoveryBlock)};
    if (*prefix > 24)
        return {std::nullopt, QStringLiteral("is smaller than a /24, the smallest block taken")};
    const quint32 value = address->value();
    const quint32 mask = ~quint32(0) << (32 - *prefix);
    if ((value & mask) != value)
        return {std::nullopt, QStringLiteral("has host bits set: the block starts at %1/%2")
                                  .arg(Ipv4Address(value & mask).text(), QString::number(*prefix))};
    return {Ipv4Block{value, *prefix}, {}};
}

QList<quint32> subnetsOf(const QList<Ipv4Block> &blocks)
{
    QList<quint32> subnets;
    QSet<quint32> seen;
    for (const Ipv4Block &block : blocks) {
        const quint32 count = quint32(1) << (24 - block.prefix);
        for (quint32 i = 0; i < count; ++i) {
            const quint32 subnet = block.network + (i << 8);
            if (!seen.contains(subnet)) {
                seen.insert(subnet);
                subnets << subnet;
            }
        }
    }
    return subnets;
}

QString subnetName(quint32 subnet)
{
    return Ipv4Address(subnet).text() + QStringLiteral("/24");
}

QList<QList<SampleSlot>> samplingPasses(const QList<quint32> &subnets, int perSubnet, QRandomGenerator &random)
{
    const int passCount = std::clamp(perSubnet, 0, kHosts);
    QList<QList<SampleSlot>> passes(passCount);
    // A partial shuffle of 1..254 per /24: its first passCount hosts.
    QList<int> hosts(kHosts);
    std::iota(hosts.begin(), hosts.end(), 1);
    for (quint32 subnet : subnets) {
        for (int i = 0; i < passCount; ++i) {
            std::swap(hosts[i], hosts[i + qsizetype(random.bounded(quint32(kHosts - i)))]);
            passes[i] << SampleSlot{subnet, hosts[i]};
        }
    }
    for (QList<SampleSlot> &pass : passes)
        shuffle(pass, random);
    return passes;
}

} // namespace mosswick
