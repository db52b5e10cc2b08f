#pragma once

// A program run to its end with this process's event loop turning (the labs'
// peers live here), its wall time and the CPU it took.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <sys/resource.h>

struct ChildCpu {
    double user = 0;
    double system = 0;
};

// Of the children reaped so far.
inline ChildCpu childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

struct ChildRun {
    double wallMs = 0;
    double cpuSeconds = 0;
    double userShare = 0; // of cpuSeconds
    QByteArray out;
    QByteArray err;
    bool ok = false; // ended normally with status 0
};

inline ChildRun runChild(const QString &program, const QStringList &args)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    const ChildCpu before = childrenCpu();
    QElapsedTimer wall;
    wall.start();
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return {};
    loop.exec();
    ChildRun run;
    run.wallMs = double(wall.nsecsElapsed()) / 1e6;
    const ChildCpu after = childrenCpu();
    const double user = after.user - before.user;
    run.cpuSeconds = user + after.system - before.system;
    run.userShare = run.cpuSeconds > 0 ? user / run.cpuSeconds : 0;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}
