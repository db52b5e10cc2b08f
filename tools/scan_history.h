#pragma once

// What the probing commands keep in the scan history, and the options that
// shape it: each run (a scan, every --rounds pass, a re-check, a discovery)
// is streamed to a writer thread in batches, which keeps only what the
// history records of it, and recorded as it ends; known-good addresses are
// read back as targets.
// A history that cannot be read or written is told once and the command goes
// on without it.

#include "cli_options.h"
#include "streams.h"

#include "engine/scan_result.h"
#include "engine/vless_config.h"
#include "history/history_writer.h"

#include <memory>
#include <vector>

namespace mosswick::cli {

struct HistorySettings {
    bool record = true;       // --no-history turns it off
    bool fromHistory = false; // --from-history
    int lastScans = history::kKnownGoodScans; // --last-scans K: known good = clean in one of the last K scans
    history::Retention retention; // --keep-days, --keep-scans
};

// The options above, for a command's option table.
std::vector<OptionRule> historyRules();
// Empty, or the message for a bad value.
QString readHistorySettings(const ParsedOptions &options, HistorySettings *out);

// The history file: $MOSSWICK_HISTORY, or the one the window uses.
QString historyPath();

class ScanHistory
{
public:
    ScanHistory(HistorySettings settings, VlessConfig config, QString prefix);
    ~ScanHistory();

    // The server's known-good addresses (see lastScans) on any of `ports`
    // (none: the link's own), each once, fastest first on the first port.
    // Empty after telling why when the history cannot be read.
    QStringList knownGood(Streams io, const QList<int> &ports = {});

    // One run: begun, its outcomes as they come, ended.
    // `port`: the one probed, when not the link's own (0).
    void start(history::RunKind kind, QStringList ranges, int port = 0);
    void add(const ScanResult &result);
    void submit(history::RunEnd end);

    // Waits for the writer; tells its problem, unless one was told already.
    void finish(Streams io);

private:
    void tell(Streams io, const QString &what);

    HistorySettings m_settings;
    VlessConfig m_config;
    QString m_prefix;
    // Outcomes go over this many at a time: a hand-over per result would cost
    // more than the writer's work on it.
    static constexpr qsizetype kBatch = 512;

    std::unique_ptr<history::HistoryWriter> m_writer; // null with --no-history
    QList<history::Outcome> m_batch;
    bool m_told = false;
};

} // namespace mosswick::cli
