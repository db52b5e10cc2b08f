// `parse` and `link`: the link parser and writer from the command line.

#include "cli_options.h"
#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "input_file.h"
#include "result_output.h"
#include "targets.h"

#include "engine/ipv4_address.h"

#include "engine/vless_parser.h"

namespace mosswick::cli {

namespace {

// Only --help: link texts and addresses never start with "-", and "-" alone
// (stdin) stays positional.
std::optional<ParsedOptions> helpOnly(const QString &command, const QStringList &args, Streams io, int *exitCode)
{
    const auto parsed = parseOptions(args, {{"help", u'h', false}});
    if (!parsed.options) {
        *exitCode = usageError(io, "mosswick-scan " + command + ": " + parsed.error, command);
        return std::nullopt;
    }
    if (parsed.options->has("help")) {
        io.out << commandHelp(command);
        *exitCode = kExitClean;
        return std::nullopt;
    }
    return parsed.options;
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

} // namespace

int parseCommand(const QStringList &args, Streams io)
{
    int exitCode = 0;
    const auto options = helpOnly(QStringLiteral("parse"), args, io, &exitCode);
    if (!options)
        return exitCode;
    if (options->positional.size() != 1)
        return usageError(io, QStringLiteral("mosswick-scan parse: expected exactly one TEXT argument"),
                          QStringLiteral("parse"));
    QString error;
    const std::optional<QString> read = readText(options->positional.first(), &error);
    if (!read)
        return usageError(io, QStringLiteral("mosswick-scan parse: ") + error, QStringLiteral("parse"));
    const QString &text = *read;
    const QList<VlessConfig> configs = parseAll(text);
    io.err << "candidates: " << splitCandidates(text).size() << "\n";
    for (const VlessConfig &c : configs) {
        io.out << compactJson({
                      {"uuid", utf8(c.uuid)},
                      {"port", c.port},
                      {"domain", utf8(c.domain)},
                      {"path", utf8(c.path)},
                      {"security", utf8(c.security)},
                      {"type", utf8(c.type)},
                      {"name", utf8(c.name)},
                  })
               << "\n";
    }
    if (configs.isEmpty()) {
        io.err << "mosswick-scan parse: no valid vless:// link found\n";
        return kExitUsage;
    }
    return kExitClean;
}

int linkCommand(const QStringList &args, Streams io)
{
    int exitCode = 0;
    const auto options = helpOnly(QStringLiteral("link"), args, io, &exitCode);
    if (!options)
        return exitCode;
    const QStringList &positional = options->positional;
    if (positional.size() < 2)
        return usageError(io, QStringLiteral("mosswick-scan link: expected TEXT and at least one IP"),
                          QStringLiteral("link"));
    for (const QString &ip : positional.mid(1))
        if (!isPlainIpv4(ip))
            return usageError(io, "mosswick-scan link: " + notAnAddress(ip), QStringLiteral("link"));
    QString error;
    const std::optional<QString> text = readText(positional.first(), &error);
    if (!text)
        return usageError(io, QStringLiteral("mosswick-scan link: ") + error, QStringLiteral("link"));
    const FirstParse first = parseFirst(*text);
    if (!first.config) {
        io.err << "mosswick-scan link: no valid vless:// link found in TEXT\n";
        return kExitUsage;
    }
    for (const QString &ip : positional.mid(1))
        io.out << buildConfigLink(*first.config, ip) << "\n";
    return kExitClean;
}

} // namespace mosswick::cli
