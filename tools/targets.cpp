#include "targets.h"

#include "input_file.h"
#include "user_text.h"

#include "engine/ipv4_address.h"
#include "engine/scan_range.h"

#include <QLocale>
#include <QSet>
#include <QStringTokenizer>

#include <bitset>
#include <unordered_map>

namespace mosswick::cli {

namespace {

constexpr int kLargestBlock = kLargestScanBlock; // the same boundary as the window's

// The addresses of one target: a block of whole /24s (hosts .1 to .254 of
// each), or with prefix 32 a single address.
constexpr int kSingleAddress = 32;

quint64 blockKey(quint32 network, int prefix)
{
    return quint64(network) << 6 | quint64(prefix);
}

quint32 networkOf(quint32 address, int prefix)
{
    return prefix == 0 ? 0 : address & (~quint32(0) << (32 - prefix));
}

// The block of one target, or why it is not one.
std::optional<Ipv4Block> blockOf(const QString &target, QString *error)
{
    const QString bad = quoted(target) + QStringLiteral(" is not a target: use a.b.c (a /24), a.b.c.d, or a.b.c.0/N with N from ")
                        + QString::number(kLargestBlock) + QStringLiteral(" to 24; octets are plain decimal 0-255");
    const qsizetype slash = target.indexOf(u'/');
    if (slash >= 0) {
        const auto address = parsePlainOctets(QStringView(target).left(slash), 4);
        const auto prefix = parsePlainNumber(QStringView(target).mid(slash + 1), 3);
        if (!address || !prefix || *prefix > 255) {
            *error = bad;
            return std::nullopt;
        }
        if (*prefix > 24 || *prefix < kLargestBlock) {
            *error = quoted(target) + QStringLiteral(": blocks from /") + QString::number(kLargestBlock)
                     + QStringLiteral(" to /24 only (each /24 is scanned as .1 to .254)");
            return std::nullopt;
        }
        const quint32 mask = ~quint32(0) << (32 - *prefix);
        if ((*address & mask) != *address) {
            *error = quoted(target) + QStringLiteral(" has host bits set: the block starts at ") + Ipv4Address(*address & mask).text()
                     + u'/' + QString::number(*prefix);
            return std::nullopt;
        }
        return Ipv4Block{*address, *prefix};
    }
    if (const std::optional<Ipv4Address> address = Ipv4Address::parse(target))
        return Ipv4Block{address->value(), kSingleAddress};
    const QStringView prefix = target.endsWith(u'.') ? QStringView(target).chopped(1) : QStringView(target);
    const auto network = parsePlainOctets(prefix, 3);
    if (!network) {
        *error = bad;
        return std::nullopt;
    }
    return Ipv4Block{*network << 8, 24};
}

// Addresses already taken: a bit per host in a map of /24s, a few MB at most.
using SeenAddresses = std::unordered_map<quint32, std::bitset<256>>;

QString withOrigin(const Target &target, const QString &message)
{
    return target.origin.isEmpty() ? message : target.origin + QStringLiteral(": ") + message;
}

} // namespace

QString notAnAddress(const QString &text)
{
    return quoted(text) + QStringLiteral(" is not a valid IP (expected a.b.c.d, plain decimal octets 0-255)");
}

AddressList::AddressList(std::vector<quint32> addresses)
    : m_addresses(std::make_shared<const std::vector<quint32>>(std::move(addresses)))
{
}

AddressSequence AddressList::sequence() const
{
    return {size(), [list = *this](qsizetype i) { return list.at(i); }};
}

QString AddressList::at(qsizetype i) const
{
    return Ipv4Address((*m_addresses)[std::size_t(i)]).text();
}

bool NamedBlocks::holdsInside(const Ipv4Block &block) const
{
    for (int prefix = 0; prefix < block.prefix; ++prefix)
        if (m_blocks.count(blockKey(networkOf(block.network, prefix), prefix)) > 0)
            return true;
    return false;
}

bool NamedBlocks::addIfNew(const Ipv4Block &block)
{
    return !holdsInside(block) && m_blocks.insert(blockKey(block.network, block.prefix)).second;
}

namespace {

QList<Ipv4Block> addNew(NamedBlocks &named, const QList<Ipv4Block> &blocks)
{
    QList<Ipv4Block> added;
    for (const Ipv4Block &block : blocks)
        if (named.addIfNew(block))
            added << block;
    return added;
}

} // namespace

QList<Ipv4Block> newBlocksOnly(const QList<Ipv4Block> &blocks)
{
    NamedBlocks named;
    return addNew(named, blocks);
}

qint64 subnetCount(const QList<Ipv4Block> &blocks)
{
    NamedBlocks named;
    const QList<Ipv4Block> added = addNew(named, blocks);
    // What is left may still lie inside a block named after it.
    qint64 count = 0;
    for (const Ipv4Block &block : std::as_const(added))
        if (!named.holdsInside(block))
            count += qint64(1) << (24 - std::min(block.prefix, 24));
    return count;
}

AddressesOrError expandAddresses(const QList<Target> &targets, qint64 *looks)
{
    std::vector<quint32> addresses;
    SeenAddresses seen;
    NamedBlocks named;
    qint64 looked = 0;
    const auto take = [&](std::bitset<256> &hosts, quint32 address) {
        ++looked;
        if (!hosts.test(address & 0xff)) {
            hosts.set(address & 0xff);
            addresses.push_back(address);
        }
    };
    for (const Target &target : targets) {
        QString error;
        const std::optional<Ipv4Block> block = blockOf(target.text, &error);
        if (!block)
            return {{}, withOrigin(target, error)};
        // A block inside one walked before has nothing left to add. One that
        // holds earlier blocks walks them again, at most once per size of
        // block that can hold them.
        const bool single = block->prefix == kSingleAddress;
        if (single)
            take(seen[block->network >> 8], block->network);
        const quint32 subnets = single || !named.addIfNew(*block) ? 0 : quint32(1) << (24 - block->prefix);
        for (quint32 subnet = 0; subnet < subnets && qint64(addresses.size()) <= kMostAddresses; ++subnet) {
            const quint32 network = block->network + (subnet << 8);
            std::bitset<256> &hosts = seen[network >> 8];
            for (quint32 host = 1; host <= 254; ++host)
                take(hosts, network + host);
        }
        if (qint64(addresses.size()) > kMostAddresses)
            return {{}, withOrigin(target, QStringLiteral("the targets hold more than ")
                                               + QLocale(QLocale::English).toString(kMostAddresses)
                                               + QStringLiteral(" addresses (what a /8 holds); scan them in parts"))};
    }
    if (looks)
        *looks = looked;
    return {AddressList(std::move(addresses)), {}};
}

TargetsOrError expandTargets(const QStringList &targets)
{
    QList<Target> named;
    for (const QString &text : targets)
        named << Target{text, {}};
    const AddressesOrError expanded = expandAddresses(named);
    if (!expanded.error.isEmpty())
        return {{}, expanded.error};
    QStringList addresses;
    addresses.reserve(expanded.addresses.size());
    for (qsizetype i = 0; i < expanded.addresses.size(); ++i)
        addresses << expanded.addresses.at(i);
    return {addresses, {}};
}

std::optional<QList<Target>> readTargets(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = readInput(path, error);
    if (!bytes)
        return std::nullopt;
    const QString where = path == u"-" ? QStringLiteral("(standard input)") : path;
    const QString text = QString::fromUtf8(*bytes);
    QList<Target> targets;
    // A line named again adds nothing: it is kept once, where first named,
    // so a file of repeats takes the memory of its distinct lines.
    QSet<QString> named;
    int lineNumber = 0;
    for (const QStringView line : qTokenize(text, u'\n')) {
        ++lineNumber;
        const qsizetype comment = line.indexOf(u'#');
        const QString target = (comment >= 0 ? line.left(comment) : line).trimmed().toString();
        if (target.isEmpty() || named.contains(target))
            continue;
        named.insert(target);
        targets << Target{target, where + u':' + QString::number(lineNumber)};
    }
    return targets;
}

std::optional<QStringList> readTargetFile(const QString &path, QString *error)
{
    const auto targets = readTargets(path, error);
    if (!targets)
        return std::nullopt;
    QStringList texts;
    for (const Target &target : *targets)
        texts << target.text;
    return texts;
}

} // namespace mosswick::cli
