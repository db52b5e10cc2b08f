// Peak memory of mosswick-scan over many addresses, which must follow what a
// run keeps (its clean finds) rather than what it tried. Every address is on
// 127.x with nothing listening, so each probe is refused at once: the most
// results a second, and nothing leaves the machine. Run it in a network
// namespace of its own, like the networked tests:
//   unshare --net bash -c 'ip link set lo up; build/bench/history/bench_scan_memory [BEFORE]'
// BEFORE: another mosswick-scan binary (an older build) measured beside this one.
//
// 1. scan of a /16 (65,024 addresses), with the history and without.
//    Goal: under 40 MB peak.
// 2. discover over a /12 (4,096 /24s sampled). Goal: under 40 MB peak.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

const char *const kLink = "vless://5f1c2a3e-8b7d-4c6e-9a0f-1e2d3c4b5a69@edge.example.test:443"
                          "?type=ws&security=tls&path=%2Fws#bench";

struct Peak {
    double mb = -1;
    double seconds = 0;
};

// The child's own peak resident size, from its rusage as it is reaped.
Peak peakOf(const QByteArray &program, const QList<QByteArray> &args, const QString &history)
{
    qputenv("MOSSWICK_HISTORY", history.toUtf8());
    QList<QByteArray> all{program};
    all << args;
    std::vector<char *> argv;
    for (QByteArray &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Its verdict ("no clean address among ...") is the expected one: not shown.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    clock_gettime(CLOCK_MONOTONIC, &end);
    return {double(usage.ru_maxrss) / 1024.0, double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9};
}

} // namespace

int main(int argc, char *argv[])
{
    QList<QByteArray> programs{QByteArrayLiteral(MOSSWICK_SCAN_PROGRAM)};
    if (argc > 1)
        programs.prepend(QByteArray(argv[1]));
    struct Case {
        const char *what;
        QList<QByteArray> args;
    };
    const QList<Case> cases = {
        {"scan /16, history", {"scan", kLink, "127.1.0.0/16", "-q"}},
        {"scan /16, --no-history", {"scan", kLink, "127.1.0.0/16", "-q", "--no-history"}},
        {"discover /12, history", {"discover", kLink, "127.0.0.0/12", "-q"}},
    };
    std::printf("peak resident memory (goal: under 40 MB each)\n");
    for (const Case &c : cases) {
        for (const QByteArray &program : programs) {
            QTemporaryDir dir;
            const Peak p = peakOf(program, c.args, dir.filePath("history.sqlite"));
            std::printf("  %-24s %7.1f MB  %6.1f s  %s\n", c.what, p.mb, p.seconds, program.constData());
        }
    }
    return 0;
}
