#pragma once

// Runs a program in a fresh network namespace of its own, set up by a few
// `ip` commands first (a tun device, a default route through it...). Nothing
// in it can reach beyond the machine: its only interfaces are the ones the
// setup makes, and packets routed into a tun device nobody reads are dropped.

#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace mosswick::testing {

struct NamespaceRun {
    QString skipped; // why the namespace could not be made (no privilege, no /dev/net/tun)
    int code = -1;
    QString out;
    QString err;
};

// Setup lines are run by sh in order, each has to succeed; then `program`
// replaces the shell, with `environment` added to the current one.
inline NamespaceRun runInNamespace(const QStringList &setup, const QString &program, const QStringList &args,
                                   const QStringList &environment = {})
{
    constexpr int kSetupFailed = 97;
    QString script = QStringLiteral("ip link set lo up");
    for (const QString &line : setup)
        script += QStringLiteral(" && ") + line;
    script += QStringLiteral(" || exit %1; exec \"$0\" \"$@\"").arg(kSetupFailed);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    env.insert(QStringLiteral("MOSSWICK_LOOPBACK_ONLY"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    const QStringList unshare = ::geteuid() == 0 ? QStringList{"--net"} : QStringList{"-rn"};
    process.start(QStringLiteral("unshare"), unshare + QStringList{"sh", "-c", script, program} + args);
    NamespaceRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("the namespace did not finish: ") + process.errorString();
        return run;
    }
    run.code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (run.code == kSetupFailed || run.err.startsWith(u"unshare:"))
        run.skipped = QStringLiteral("cannot set up a network namespace here: ") + run.err.trimmed();
    return run;
}

// A tun device with the default route through it, as a VPN client leaves things.
inline QStringList tunDefaultRoute()
{
    return {"ip tuntap add dev tun0 mode tun", "ip link set tun0 up", "ip route add default dev tun0"};
}

} // namespace mosswick::testing
