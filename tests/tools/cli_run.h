#pragma once

// Runs mosswick-scan's command dispatch in-process with captured streams.

#include "scan_cli.h"

namespace mosswick::testing {

struct CliRun {
    int code;
    QString out;
    QString err;
};

inline CliRun runCli(const QStringList &args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = cli::run(args, {o, e, false, {}});
    o.flush();
    e.flush();
    return {code, out, err};
}

} // namespace mosswick::testing
