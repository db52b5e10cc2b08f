#include "targets.h"

#include "input_file.h"
#include "user_text.h"

#include "engine/ipv4_text.h"

#include <QLocale>

#include <bitset>
#include <unordered_map>

namespace mosswick::cli {

namespace {

constexpr int kLargestBlock = 16; // a /16 is 256 subnets, 65,024 addresses

std::optional<int> plainOctet(QStringView text)
{
    if (text.isEmpty() || text.size() > 3 || (text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 255)
        return std::nullopt;
    return value;
}

// `count` plain octets separated by single dots, nothing else.
std::optional<quint32> plainOctets(QStringView text, int count)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != count)
        return std::nullopt;
    quint32 value = 0;
    for (QStringView part : parts) {
        const auto octet = plainOctet(part);
        if (!octet)
            return std::nullopt;
        value = value << 8 | quint32(*octet);
    }
    return value;
}

QString dotted(quint32 address)
{
    return QString::number(address >> 24) + u'.' + QString::number((address >> 16) & 0xff) + u'.'
           + QString::number((address >> 8) & 0xff) + u'.' + QString::number(address & 0xff);
}

// The addresses of one target: a run of /24s (hosts .1 to .254 of each), or
// a single address.
struct Span {
    quint32 first = 0;  // the first /24's network, or the address
    quint32 subnets = 0; // 0: a single address
};

// The span of one target, or why it is not one.
std::optional<Span> spanOf(const QString &target, QString *error)
{
    const QString bad = quoted(target) + QStringLiteral(" is not a target: use a.b.c (a /24), a.b.c.d, or a.b.c.0/N with N from ")
                        + QString::number(kLargestBlock) + QStringLiteral(" to 24; octets are plain decimal 0-255");
    const qsizetype slash = target.indexOf(u'/');
    if (slash >= 0) {
        const auto address = plainOctets(QStringView(target).left(slash), 4);
        const auto prefix = plainOctet(QStringView(target).mid(slash + 1));
        if (!address || !prefix) {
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
            *error = quoted(target) + QStringLiteral(" has host bits set: the block starts at ") + dotted(*address & mask)
                     + u'/' + QString::number(*prefix);
            return std::nullopt;
        }
        return Span{*address, quint32(1) << (24 - *prefix)};
    }
    if (isPlainIpv4(target))
        return Span{*plainOctets(target, 4), 0};
    const QStringView prefix = target.endsWith(u'.') ? QStringView(target).chopped(1) : QStringView(target);
    const auto network = plainOctets(prefix, 3);
    if (!network) {
        *error = bad;
        return std::nullopt;
    }
    return Span{*network << 8, 1};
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
    return dotted((*m_addresses)[std::size_t(i)]);
}

AddressesOrError expandAddresses(const QList<Target> &targets)
{
    std::vector<quint32> addresses;
    SeenAddresses seen;
    for (const Target &target : targets) {
        QString error;
        const std::optional<Span> span = spanOf(target.text, &error);
        if (!span)
            return {{}, withOrigin(target, error)};
        const auto take = [&](std::bitset<256> &hosts, quint32 address) {
            if (!hosts.test(address & 0xff)) {
                hosts.set(address & 0xff);
                addresses.push_back(address);
            }
        };
        if (span->subnets == 0)
            take(seen[span->first >> 8], span->first);
        for (quint32 subnet = 0; subnet < span->subnets && qint64(addresses.size()) <= kMostAddresses; ++subnet) {
            const quint32 network = span->first + (subnet << 8);
            std::bitset<256> &hosts = seen[network >> 8];
            for (quint32 host = 1; host <= 254; ++host)
                take(hosts, network + host);
        }
        if (qint64(addresses.size()) > kMostAddresses)
            return {{}, withOrigin(target, QStringLiteral("the targets hold more than ")
                                               + QLocale(QLocale::English).toString(kMostAddresses)
                                               + QStringLiteral(" addresses (what a /8 holds); scan them in parts"))};
    }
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
    QList<Target> targets;
    int lineNumber = 0;
    for (const QString &line : QString::fromUtf8(*bytes).split(u'\n')) {
        ++lineNumber;
        const QString target = line.section(u'#', 0, 0).trimmed();
        if (!target.isEmpty())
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
