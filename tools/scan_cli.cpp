/*
 * Hands mosswick-scan's first argument to the command that handles it, passing on the remaining
 * arguments and the streams and returning that command's exit code. Help and version are answered
 * here on the output stream. An empty or unknown command prints usage on the error stream and
 * returns the usage status; an unknown one also gets a "did you mean" hint drawn from kCommands.
 */
#include "scan_cli.h"

#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"

#include "cli_options.h"
#include "input_file.h"
#include "user_text.h"

namespace mosswick::cli {

namespace {

// For "did you mean": the commands run() knows.
const QStringList kCommands = {QStringLiteral("parse"), QStringLiteral("link"), QStringLiteral("probe"),
                               QStringLiteral("scan"), QStringLiteral("speed"), QStringLiteral("discover"),
                               QStringLiteral("recheck"), QStringLiteral("history"), QStringLiteral("serve"),
                               QStringLiteral("help")};

} // namespace

int run(const QStringList &args, Streams io)
{
    // With no arguments at all there is no command to run, so the usage text goes to the error
    // stream rather than the output.
    if (args.isEmpty()) {
        io.err << usage();
        return kExitUsage;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    // A word after the help request picks that command's own help; "help scan" prints the scan
    // help, while a bare "help" prints the general usage.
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
    if (command == u"speed")
        return speedCommand(rest, io);
    if (command == u"recheck")
        return recheckCommand(rest, io);
    if (command == u"history")
        return historyCommand(rest, io);
    if (command == u"serve")
        return serveCommand(rest, io);
    // closestWord may return an empty string, and then the message carries no suggestion.
    const QString close = closestWord(command, kCommands);
    io.err << "mosswick-scan: unknown command " << quoted(command)
           << (close.isEmpty() ? QString() : QStringLiteral(" (did you mean ") + close + u')') << "\n"
           << usage();
    return kExitUsage;
}

} // namespace mosswick::cli
