/*
 * Converts probe results into stored outcomes and maps failure kinds to and from the fixed numbers
 * the history file keeps. StoredScan's helpers total a read-back run, merging failures kept one by
 * one with those counted per /24.
 */
#include "history/scan_record.h"

#include <algorithm>


namespace mosswick::history {

std::optional<Outcome> Outcome::from(const ScanResult &result)
{
    // Only a failed result with the aborted kind is dropped; a clean result passes whatever its
    // failure field says.
    if (!result.ok && result.failure == ProbeFailure::aborted)
        return std::nullopt;
    Outcome o;
    o.ip = result.ip;
    o.clean = result.ok;
    // A failed outcome keeps no delay, and a clean one keeps no failure kind.
    o.delayMs = result.ok ? result.delayMs : 0;
    o.failure = result.ok ? ProbeFailure::none : result.failure;
    return o;
}

int StoredScan::cleanCount() const
{
    return int(std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome &o) { return o.clean; }));
}

QMap<ProbeFailure, qint64> StoredScan::failureCounts() const
{
    QMap<ProbeFailure, qint64> counts;
    for (const Outcome &o : outcomes)
        if (!o.clean)
            ++counts[o.failure];
    // Counted failures add to the same totals, so a reason with 2 kept outcomes and a count of 5
    // totals 7.
    for (const FailureCount &c : counted)
        counts[c.failure] += c.count;
    return counts;
}

int failureCode(const Outcome &outcome)
{
    return outcome.clean ? 0 : failureCode(outcome.failure);
}

int failureCode(ProbeFailure failure)
{
    switch (failure) {
    // 0 stays free for clean outcomes, so an undiagnosed failure needs its own number.
    case ProbeFailure::none: return 10; // failed without a diagnosis
    case ProbeFailure::badAddress: return 1;
    case ProbeFailure::refused: return 2;
    case ProbeFailure::connectTimeout: return 3;
    case ProbeFailure::tlsUntrusted: return 4;
    case ProbeFailure::tlsWrongName: return 5;
    case ProbeFailure::tlsExpired: return 6;
    case ProbeFailure::tlsOther: return 7;
    case ProbeFailure::upgradeRefused: return 8;
    case ProbeFailure::tunnelSilent: return 9;
    case ProbeFailure::aborted: return 11;
    case ProbeFailure::badServerName: return 12;
    case ProbeFailure::tlsTooOld: return 13;
    case ProbeFailure::downloadFailed: return 14;
    }
    // Reached only for a value outside the listed enumerators, which is stored like none.
    return 10;
}

ProbeFailure failureFromCode(int code)
{
    switch (code) {
    case 1: return ProbeFailure::badAddress;
    case 2: return ProbeFailure::refused;
    case 3: return ProbeFailure::connectTimeout;
    case 4: return ProbeFailure::tlsUntrusted;
    case 5: return ProbeFailure::tlsWrongName;
    case 6: return ProbeFailure::tlsExpired;
    case 7: return ProbeFailure::tlsOther;
    case 8: return ProbeFailure::upgradeRefused;
    case 9: return ProbeFailure::tunnelSilent;
    case 11: return ProbeFailure::aborted;
    case 12: return ProbeFailure::badServerName;
    case 13: return ProbeFailure::tlsTooOld;
    case 14: return ProbeFailure::downloadFailed;
    // 0, 10 and any unknown code read back as none; failureCode(none) gives 10, so none
    // round-trips.
    default: return ProbeFailure::none;
    }
}

} // namespace mosswick::history
