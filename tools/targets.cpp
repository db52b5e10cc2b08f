#include "targets.h"

#include "engine/ipv4_text.h"

#include <QFile>
#include <QSet>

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
std::optional<QList<int>> plainOctets(QStringView text, int count)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != count)
        return std::nullopt;
    QList<int> octets;
    for (QStringView part : parts) {
        const auto octet = plainOctet(part);
        if (!octet)
            return std::nullopt;
        octets << *octet;
    }
    return octets;
}

QString dotted(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

void addSubnet(quint32 network, QStringList &out)
{
    for (quint32 host = 1; host <= 254; ++host)
        out << dotted(network | host);
}

// Appends the addresses of one target, or returns why it is not one.
QString expandOne(const QString &target, QStringList &out)
{
    const QString bad = QStringLiteral("'%1' is not a target: use a.b.c (a /24), a.b.c.d, or a.b.c.0/N with N from "
                                       "%2 to 24; octets are plain decimal 0-255")
                            .arg(target)
                            .arg(kLargestBlock);
    const qsizetype slash = target.indexOf(u'/');
    if (slash >= 0) {
        const auto octets = plainOctets(QStringView(target).left(slash), 4);
        const auto prefix = plainOctet(QStringView(target).mid(slash + 1));
        if (!octets || !prefix)
            return bad;
        if (*prefix > 24 || *prefix < kLargestBlock)
            return QStringLiteral("'%1': blocks from /%2 to /24 only (each /24 is scanned as .1 to .254)")
                .arg(target)
                .arg(kLargestBlock);
        const quint32 address = quint32(octets->at(0)) << 24 | quint32(octets->at(1)) << 16
                                | quint32(octets->at(2)) << 8 | quint32(octets->at(3));
        const quint32 mask = ~quint32(0) << (32 - *prefix);
        if ((address & mask) != address)
            return QStringLiteral("'%1' has host bits set: the block starts at %2/%3")
                .arg(target, dotted(address & mask))
                .arg(*prefix);
        const quint32 subnets = quint32(1) << (24 - *prefix);
        for (quint32 i = 0; i < subnets; ++i)
            addSubnet(address + (i << 8), out);
        return {};
    }
    if (isPlainIpv4(target)) {
        out << target;
        return {};
    }
    const QStringView prefix = target.endsWith(u'.') ? QStringView(target).chopped(1) : QStringView(target);
    const auto octets = plainOctets(prefix, 3);
    if (!octets)
        return bad;
    addSubnet(quint32(octets->at(0)) << 24 | quint32(octets->at(1)) << 16 | quint32(octets->at(2)) << 8, out);
    return {};
}

} // namespace

QString notAnAddress(const QString &text)
{
    return QStringLiteral("'%1' is not a valid IP (expected a.b.c.d, plain decimal octets 0-255)").arg(text);
}

TargetsOrError expandTargets(const QStringList &targets)
{
    QStringList all;
    for (const QString &target : targets) {
        const QString error = expandOne(target, all);
        if (!error.isEmpty())
            return {{}, error};
    }
    QSet<QString> seen;
    QStringList unique;
    for (const QString &address : std::as_const(all))
        if (!seen.contains(address)) {
            seen.insert(address);
            unique << address;
        }
    return {unique, {}};
}

std::optional<QStringList> readTargetFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read '%1': %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QStringList targets;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString target = line.section(u'#', 0, 0).trimmed();
        if (!target.isEmpty())
            targets << target;
    }
    return targets;
}

} // namespace mosswick::cli
