#include "scan_cli.h"

#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"

#include <QFile>

namespace mosswick::cli {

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
        return kExitUsage;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    if (command == u"--help" || command == u"-h" || command == u"help") {
        io.out << (rest.isEmpty() ? usage() : commandHelp(rest.first()));
        return kExitClean;
    }
    if (command == u"--version") {
        io.out << versionText();
        return kExitClean;
    }
    if (command == u"parse")
        return parseCommand(rest, io);
    if (command == u"link")
        return linkCommand(rest, io);
    if (command == u"probe")
        return probeCommand(rest, io);
    if (command == u"scan")
        return scanCommand(rest, io);
    if (command == u"discover")
        return discoverCommand(rest, io);
    io.err << "mosswick-scan: unknown command '" << command << "'\n" << usage();
    return kExitUsage;
}

} // namespace mosswick::cli
