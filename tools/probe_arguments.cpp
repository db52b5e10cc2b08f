#include "probe_arguments.h"

#include "engine/vless_parser.h"
#include "engine/vless_scanner.h"

#include <QRegularExpression>
#include <QSslCertificate>

namespace mosswick::cli {

namespace {

bool octetsInRange(const QStringList &octets)
{
    return std::all_of(octets.cbegin(), octets.cend(), [](const QString &o) { return o.toInt() <= 255; });
}

bool isAddress(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}$)"));
    return form.match(text).hasMatch() && octetsInRange(text.split(u'.'));
}

bool isSubnet(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\d{1,3}\.\d{1,3}\.\d{1,3}\.?$)"));
    return form.match(text).hasMatch() && octetsInRange(text.split(u'.', Qt::SkipEmptyParts));
}

} // namespace

std::optional<ProbeArguments> parseProbeArguments(const QString &command, TargetKind kind, const QStringList &args,
                                                  Streams io)
{
    const QString prefix = "mosswick-scan " + command + ": ";
    const QString targetName = kind == TargetKind::address ? QStringLiteral("IP") : QStringLiteral("SUBNET");
    QStringList positional;
    QString caFile;
    ProbeArguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--json") {
            parsed.json = true;
        } else if (arg == u"--ca") {
            if (++i == args.size()) {
                io.err << prefix << "--ca needs a FILE\n";
                return std::nullopt;
            }
            caFile = args[i];
        } else if (arg.startsWith(u"--")) {
            io.err << prefix << "unknown option '" << arg << "'\n" << usage();
            return std::nullopt;
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 2) {
        io.err << prefix << "expected TEXT and " << targetName << "\n" << usage();
        return std::nullopt;
    }
    parsed.target = positional[1];
    if (kind == TargetKind::address ? !isAddress(parsed.target) : !isSubnet(parsed.target)) {
        io.err << prefix << "'" << parsed.target << "' is not a valid " << targetName
               << (kind == TargetKind::address ? " (expected a.b.c.d)\n" : " (expected a.b.c or a.b.c.)\n");
        return std::nullopt;
    }
    const FirstParse first = parseFirst(readText(positional[0]));
    if (!first.config) {
        io.err << prefix << "no valid vless:// link found in TEXT\n";
        return std::nullopt;
    }
    parsed.config = *first.config;
    if (parsed.config.path.isEmpty())
        parsed.config.path = QStringLiteral("/");
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> roots = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (roots.isEmpty()) {
            io.err << prefix << "no PEM certificate could be read from '" << caFile << "'\n";
            return std::nullopt;
        }
        addTrustedRoots(roots);
    }
    return parsed;
}

} // namespace mosswick::cli
