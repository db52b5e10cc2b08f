#pragma once

// The speed test of the command line: a download through the tunnel from each
// address, one after another (side by side they would share the line), with
// its options, progress and the words for its outcome.

#include "cli_options.h"
#include "progress_line.h"
#include "streams.h"

#include "engine/tunnel_download.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace mosswick::cli {

struct SpeedSettings {
    int count = 0;            // scan: how many of the best addresses to measure
    DownloadOptions download; // size, URL, time limit
    double minSpeed = 0;      // MB/s; 0: no lower limit
    bool sortBySpeed = false;
    bool sortByStability = false; // loss, then jitter, then delay
};

// --speed-bytes, --speed-url, --speed-time, --min-speed and --sort.
std::vector<OptionRule> speedOptionRules();
// Reads those options (and --connect-timeout's bound) into `settings`;
// returns an error message when one is bad.
QString readSpeedOptions(const ParsedOptions &options, SpeedSettings &settings);

// Downloads from each address in turn, progress on stderr. Stops taking
// addresses once `abort` is aborted.
QList<DownloadResult> measureSpeeds(const QStringList &ips, const VlessConfig &config, const SpeedSettings &settings,
                                    ScanAbortPtr abort, Streams io, ProgressLine::Mode mode);

// A measured speed that counts: the download worked and reached the minimum.
bool meetsMinSpeed(const DownloadResult &r, double minSpeed);

// "12.34 MB/s", "0.20 MB/s (cut by the time limit)", "<0.01 MB/s", "speed failed: download failed: ...".
QString speedText(const DownloadResult &r);
// The speed for a link's name: "12.3MB/s"; empty when the download failed.
QString speedTag(const DownloadResult &r);

// What the downloads saw, for a run where none counted: the fastest, and the
// failures counted by kind. Empty when nothing was measured.
QStringList speedSummary(const QList<DownloadResult> &results, const VlessConfig &config);

// A failed download in the shape the failure tally counts.
ScanResult asProbeOutcome(const DownloadResult &r);

} // namespace mosswick::cli
