#pragma once

// How a scan's ranked addresses are written: text lines, JSON lines or
// ready-made links on stdout, and text, CSV or JSON in a results file.

#include "stability.h"

#include "engine/tunnel_download.h"
#include "engine/vless_config.h"
#include "history/results_export.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>

namespace mosswick::cli {

struct RankedAddress {
    QString ip;
    int delayMs = 0;      // the engine's delay, or the median of the repeated tests
    Stability stability;  // one clean test unless repeated
    std::optional<DownloadResult> speed = {}; // when its speed was measured
    int port = 0; // the port it was clean on, when --ports named several (0: the link's)
};

enum class FileFormat { text, csv, json };

// "csv", "json", "text"; none for anything else.
std::optional<FileFormat> fileFormatNamed(const QString &name);
// From the file's extension: .csv, .json, anything else text.
FileFormat fileFormatFor(const QString &path);

// One JSON object on one line, as the commands print it.
QString compactJson(const nlohmann::ordered_json &object);

// JSON keys are snake_case on stdout and in files alike (see history::addDeprecatedKeys).
using history::addDeprecatedKeys;

// `withStability` adds the tests run and passed, loss and jitter (after
// repeated tests). One test is three probes in a row. A measured speed is
// added wherever there is one.
QString textLine(const RankedAddress &a, bool withStability);
QString jsonLine(const RankedAddress &a, bool withStability);
// The link with the address in place of the server's, named after the
// original name, the rank (from 1), the delay and the speed when measured.
QString linkLine(const VlessConfig &config, const RankedAddress &a, int rank);

QByteArray fileContents(const QList<RankedAddress> &ranked, FileFormat format, bool withStability);

} // namespace mosswick::cli
