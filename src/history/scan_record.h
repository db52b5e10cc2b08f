#pragma once

// What one scan or re-test leaves in the history: when it ran, what it was
// asked to probe, how it ended, and each probed address's outcome.

#include "history/server_key.h"

#include "engine/scan_result.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace mosswick::history {

enum class RunKind {
    scan,   // ranges or addresses the user named
    retest, // addresses already known (a re-check, or repeated tests of a scan's finds)
};

enum class RunEnd {
    finished, // every address was probed
    stopped,  // the user stopped it; the addresses probed so far are kept
    partial,  // ended early for another reason (the window closed, an error)
};

struct Outcome {
    QString ip;
    bool clean = false;
    int delayMs = 0;                  // when clean
    std::optional<qint64> speedBytesPerSecond; // when a download was measured
    ProbeFailure failure = ProbeFailure::none;  // when not clean

    // Aborted probes say nothing about the address: none then.
    static std::optional<Outcome> from(const ScanResult &result);
};

struct ScanRecord {
    ServerKey server;
    RunKind kind = RunKind::scan;
    RunEnd end = RunEnd::finished;
    QDateTime startedAt;
    QDateTime finishedAt;
    QStringList ranges; // the targets as named ("a.b.c", "a.b.c.0/22", an address)
    QList<Outcome> outcomes;
};

// A recorded run read back.
struct StoredScan {
    qint64 id = 0;
    RunKind kind = RunKind::scan;
    RunEnd end = RunEnd::finished;
    QDateTime startedAt;
    QDateTime finishedAt;
    QStringList ranges;
    QList<Outcome> outcomes; // clean ones first, fastest first

    int cleanCount() const;
    // Failed addresses by kind.
    QMap<ProbeFailure, int> failureCounts() const;
};

// The stored number of a failure kind: fixed for good, whatever the order of
// the enum, since old files keep them. 0 is clean.
int failureCode(const Outcome &outcome);
// Unknown codes (a newer program's kinds) read back as an unspecified failure.
ProbeFailure failureFromCode(int code);

// IPv4 text <-> the number stored (four bytes on disk instead of up to fifteen).
std::optional<quint32> ipv4Number(const QString &ip);
QString ipv4Text(quint32 number);

} // namespace mosswick::history
