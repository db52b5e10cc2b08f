#pragma once

// How a command shows and keeps its ranked addresses: "IP DELAYms" lines,
// --json lines or --links on stdout, -q for a quiet stderr, and -o FILE in
// the --format of choice (by default from the file's extension).

#include "cli_options.h"
#include "result_output.h"

#include <QTextStream>

#include <optional>

namespace mosswick::cli {

struct OutputChoice {
    bool json = false;
    bool links = false;
    bool quiet = false;
    QString path; // empty: no file
    FileFormat format = FileFormat::text;
};

// The option rules these read (added to a command's own).
std::vector<OptionRule> outputRules();

// None when the options contradict each other (error says how).
std::optional<OutputChoice> readOutputChoice(const ParsedOptions &options, QString *error);

// The ranked addresses on `out`, in the chosen form; links are named after
// the rank (from 1) and the delay.
void printRanked(const QList<RankedAddress> &ranked, const OutputChoice &choice, const VlessConfig &config,
                 bool withStability, QTextStream &out);

} // namespace mosswick::cli
