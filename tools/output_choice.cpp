#include "output_choice.h"

#include "user_text.h"

namespace mosswick::cli {

std::vector<OptionRule> outputRules()
{
    return {{"json", {}, false},
            {"links", {}, false},
            {"output", u'o', true},
            {"format", {}, true},
            {"quiet", u'q', false}};
}

std::optional<OutputChoice> readOutputChoice(const ParsedOptions &options, QString *error)
{
    OutputChoice choice;
    choice.json = options.has("json");
    choice.links = options.has("links");
    choice.quiet = options.has("quiet");
    if (choice.json && choice.links) {
        *error = QStringLiteral("--json and --links cannot be combined");
        return std::nullopt;
    }
    choice.path = options.value("output");
    choice.format = fileFormatFor(choice.path);
    if (options.has("format")) {
        const auto format = fileFormatNamed(options.value("format"));
        if (choice.path.isEmpty()) {
            *error = QStringLiteral("--format shapes the results file: give -o FILE too");
            return std::nullopt;
        }
        if (!format) {
            *error = QStringLiteral("--format is csv, json or text, not ") + quoted(options.value("format"));
            return std::nullopt;
        }
        choice.format = *format;
    }
    return choice;
}

void printRanked(const QList<RankedAddress> &ranked, const OutputChoice &choice, const VlessConfig &config,
                 bool withStability, QTextStream &out)
{
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        const RankedAddress &a = ranked[i];
        if (choice.links)
            out << linkLine(config, a, int(i + 1)) << "\n";
        else if (choice.json)
            out << jsonLine(a, withStability) << "\n";
        else
            out << textLine(a, withStability) << "\n";
    }
    out.flush();
}

} // namespace mosswick::cli
