/*
 * Turns typed range text into a ScanRange or the reason it is refused, and renders a range back as
 * text: a /24 as bare "a.b.c.", any other block as "a.b.c.d/N".
 */
#include "engine/scan_range.h"

#include "engine/ipv4_address.h"

namespace mosswick {

QString ScanRange::text() const
{
    if (block.prefix == 24)
        return firstSubnet();
    return Ipv4Address(block.network).text() + u'/' + QString::number(block.prefix);
}

QString ScanRange::firstSubnet() const
{
    const QString first = Ipv4Address(block.network).text();
    return first.left(first.lastIndexOf(u'.') + 1);
}

namespace {

RangeOrProblem refused(RangeProblem problem, int prefix = 0, QString blockStart = {})
{
    return {std::nullopt, problem, prefix, std::move(blockStart)};
}

RangeOrProblem accepted(quint32 network, int prefix)
{
    return {ScanRange{{network, prefix}}, RangeProblem::none, prefix, {}};
}

} // namespace

RangeOrProblem parseScanRange(QStringView text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) {
        // A trailing dot is dropped, so "10.1.2." and "10.1.2" parse alike.
        const QStringView subnet = text.endsWith(u'.') ? text.chopped(1) : text;
        const std::optional<quint32> network = parsePlainOctets(subnet, 3);
        if (!network)
            return refused(RangeProblem::notThreeOctets);
        // Three octets shift up by 8 to the /24's start: 10.1.2 becomes 10.1.2.0.
        return accepted(*network << 8, 24);
    }
    const std::optional<Ipv4Address> address = Ipv4Address::parse(text.left(slash));
    const std::optional<int> prefix = parsePlainNumber(text.mid(slash + 1), 2);
    if (!address || !prefix)
        return refused(RangeProblem::notBlock);
    if (*prefix < kLargestDiscoveryBlock)
        return refused(RangeProblem::tooLarge, *prefix);
    if (*prefix > 24)
        return refused(RangeProblem::tooSmall, *prefix);
    // For /20 this is 0xFFFFF000; an address with any bit below it set is refused, and its cleared
    // block start is offered back.
    const quint32 mask = ~quint32(0) << (32 - *prefix);
    if ((address->value() & mask) != address->value())
        return refused(RangeProblem::hostBits, *prefix,
                       Ipv4Address(address->value() & mask).text() + u'/' + QString::number(*prefix));
    return accepted(address->value(), *prefix);
}

} // namespace mosswick
