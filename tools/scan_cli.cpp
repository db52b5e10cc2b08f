#include "scan_cli.h"

#include "probe_commands.h"

#include "engine/vless_parser.h"

#include <nlohmann/json.hpp>

#include <QFile>

namespace mosswick::cli {

namespace {

constexpr int kUsageError = 2;

std::string utf8(const QString &s)
{
    return s.toStdString();
}

int parseCommand(const QStringList &args, Streams io)
{
    if (args.size() != 1) {
        io.err << "mosswick-scan parse: expected exactly one TEXT argument\n" << usage();
        return kUsageError;
    }
    const QString text = readText(args.first());
    const QList<VlessConfig> configs = parseAll(text);
    io.err << "candidates: " << splitCandidates(text).size() << "\n";
    for (const VlessConfig &c : configs) {
        nlohmann::ordered_json line = {
            {"uuid", utf8(c.uuid)},     {"port", c.port},         {"domain", utf8(c.domain)},
            {"path", utf8(c.path)},     {"security", utf8(c.security)}, {"type", utf8(c.type)},
            {"name", utf8(c.name)},
        };
        io.out << QString::fromStdString(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
               << "\n";
    }
    if (configs.isEmpty()) {
        io.err << "mosswick-scan parse: no valid vless:// link found\n";
        return kUsageError;
    }
    return 0;
}

int linkCommand(const QStringList &args, Streams io)
{
    if (args.size() < 2) {
        io.err << "mosswick-scan link: expected TEXT and at least one IP\n" << usage();
        return kUsageError;
    }
    const FirstParse first = parseFirst(readText(args.first()));
    if (!first.config) {
        io.err << "mosswick-scan link: no valid vless:// link found in TEXT\n";
        return kUsageError;
    }
    for (const QString &ip : args.mid(1))
        io.out << buildConfigLink(*first.config, ip) << "\n";
    return 0;
}

} // namespace

QString usage()
{
    return QStringLiteral(
        "Usage: mosswick-scan COMMAND ...\n"
        "\n"
        "Commands:\n"
        "  parse TEXT                 print every valid vless:// link of TEXT as one JSON\n"
        "                             object per line (uuid, port, domain, path, security,\n"
        "                             type, name); the candidate count goes to stderr\n"
        "  link TEXT IP...            print the first valid link of TEXT rewritten to each IP\n"
        "  probe TEXT IP [--ca FILE] [--json]\n"
        "                             test one address through the real tunnel (3 probes)\n"
        "  scan TEXT SUBNET [--ca FILE] [--json]\n"
        "                             test .1 to .254 of SUBNET, print the clean addresses\n"
        "                             ranked by delay; Ctrl+C stops and prints what was found\n"
        "\n"
        "TEXT is the pasted link text; \"-\" reads it from standard input.\n"
        "--ca FILE adds PEM root certificates to the system's trusted roots.\n"
        "Exit status: 0 on success, 2 on bad usage or when TEXT holds no valid link,\n"
        "130 when a scan was interrupted.\n");
}

QString readText(const QString &arg)
{
    if (arg != QStringLiteral("-"))
        return arg;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll());
}

int run(const QStringList &args, Streams io)
{
    if (args.isEmpty()) {
        io.err << usage();
        return kUsageError;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    if (command == u"--help" || command == u"-h" || command == u"help") {
        io.out << usage();
        return 0;
    }
    if (command == u"parse")
        return parseCommand(rest, io);
    if (command == u"link")
        return linkCommand(rest, io);
    if (command == u"probe")
        return probeCommand(rest, io);
    if (command == u"scan")
        return scanCommand(rest, io);
    io.err << "mosswick-scan: unknown command '" << command << "'\n" << usage();
    return kUsageError;
}

} // namespace mosswick::cli
