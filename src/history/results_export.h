#pragma once

// The columns a results file carries, for the command line's -o and the
// window's "Save results…" alike: CSV with a header row, or a JSON array of
// one object per address, ranked as given. A row is an address on a port:
// when several ports were probed, a port column follows the address.

#include "engine/tunnel_download.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace mosswick::history {

struct ExportedAddress {
    QString ip;
    int delayMs = 0;
    int tests = 1;  // full tests run (three probes each)
    int passed = 1; // ...that came back clean
    double lossPercent = 0;
    int jitterMs = 0;
    std::optional<DownloadResult> speed = {}; // when its speed was measured
    QString speedFailure = {};                // the failure's token when the measurement failed
    int port = 0;                             // the port it was clean on, when several were probed
};

// "0", "33.3": a loss without a needless decimal.
QString percentText(double value);

// JSON keys are snake_case. Adds the names the keys had before (delayMs,
// jitterMs, probes, received) beside the ones the object holds, for one release.
void addDeprecatedKeys(nlohmann::ordered_json &object);

// `withStability` adds tests, passed, loss and jitter; a measured speed is
// added wherever there is one.
nlohmann::ordered_json exportedObject(const ExportedAddress &a, bool withStability);

QByteArray resultsCsv(const QList<ExportedAddress> &ranked);
QByteArray resultsJson(const QList<ExportedAddress> &ranked);

} // namespace mosswick::history
