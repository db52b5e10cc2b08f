#pragma once

// What one scan or re-test leaves in the history: when it ran, what it was
// asked to probe, how it ended, and its outcomes: each clean address, and the
// failures, one by one or counted per /24 (see RunCollector).

#include "history/server_key.h"

#include "engine/ipv4_address.h"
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
    discovery, // samples of large blocks, then their best /24s whole
    watch,     // a period of `serve`: its served addresses re-checked, topped up from the ranges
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

// Failed tests of one /24 for one reason, when the addresses themselves are
// not worth keeping.
struct FailureCount {
    quint32 subnet = 0; // the /24's first three octets: address >> 8
    ProbeFailure failure = ProbeFailure::none;
    qint64 count = 0;

    friend bool operator==(const FailureCount &, const FailureCount &) = default;
};

struct ScanRecord {
    ServerKey server; // its port is the one probed
    RunKind kind = RunKind::scan;
    RunEnd end = RunEnd::finished;
    QDateTime startedAt;
    QDateTime finishedAt;
    QStringList ranges; // the targets as named ("a.b.c", "a.b.c.0/22", an address)
    // Any outcomes; the store keeps a failure on its own only for an address
    // clean before for the server, and counts the others per /24.
    QList<Outcome> outcomes;
    QList<FailureCount> failureCounts; // failures counted already
    QString network; // the digest of the network it ran on; empty: the store's own (HistoryStore::network)
};

// What a recorded run was: when, which kind, over what.
struct RunHeader {
    qint64 id = 0;
    RunKind kind = RunKind::scan;
    RunEnd end = RunEnd::finished;
    QDateTime startedAt;
    QDateTime finishedAt;
    QStringList ranges;
};

// A recorded run read back.
struct StoredScan : RunHeader {
    QList<Outcome> outcomes; // clean ones first, fastest first; then failures kept one by one
    QList<FailureCount> counted; // the other failures, by /24 and reason
    bool otherNetwork = false; // not measured on the store's network (see HistoryStore::network)

    int cleanCount() const;
    // Failed tests by kind, kept one by one or counted.
    QMap<ProbeFailure, qint64> failureCounts() const;
};

// A recorded run in a list of runs, with how it went.
struct RunSummary : RunHeader {
    int cleanCount = 0;
    std::optional<int> bestDelayMs; // none without a clean address
};

// The stored number of a failure kind: fixed for good, whatever the order of
// the enum, since old files keep them. 0 is clean.
int failureCode(const Outcome &outcome);
int failureCode(ProbeFailure failure); // of a failed test
// Unknown codes (a newer program's kinds) read back as an unspecified failure.
ProbeFailure failureFromCode(int code);

// The /24 an address belongs to, as FailureCount names it.
constexpr quint32 subnetOf(quint32 ip)
{
    return ip >> 8;
}

} // namespace mosswick::history
