// Time to read (and merge into) a preferences file of N flat members, the
// shape a hand-edited or hostile file takes:
//   build/bench/app/bench_prefs_read [MEMBERS...]    (default 10000 80000 160000)
// Each figure is the best of three runs. "decode" is the JSON text alone, of
// any size; "read" and "merge" go through the file, where a file over the
// size limit reads as empty (its time is the cost of refusing it).

#include "app/prefs_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace mosswick;

namespace {

QByteArray flatFile(int members)
{
    QByteArray text = "{";
    for (int i = 0; i < members; ++i) {
        if (i > 0)
            text += ",";
        text += "\"key_" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    return text + "}";
}

double bestMs(const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes << arg.toInt();
    if (sizes.isEmpty())
        sizes = {10000, 80000, 160000};

    QTemporaryDir dir;
    std::printf("%10s %10s %10s %8s %10s %10s\n", "members", "bytes", "decode ms", "read", "read ms", "merge ms");
    for (const int members : sizes) {
        const QByteArray text = flatFile(members);
        const PrefsStore store(dir.filePath("p.json"));
        const auto reset = [&] {
            QFile file(store.filePath());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
                qFatal("cannot write the file");
        };
        reset();
        const double decodeMs = bestMs([&] {
            if (PrefsStore::decode(text).size() != std::size_t(members))
                qFatal("the text did not decode in full");
        });
        std::size_t read = 0;
        const double readMs = bestMs([&] { read = store.read().size(); });
        const double mergeMs = bestMs([&] {
            reset();
            store.merge({{"fps_limit", 30}});
        });
        std::printf("%10d %10lld %10.1f %8zu %10.1f %10.1f\n", members, qlonglong(text.size()), decodeMs, read, readMs,
                    mergeMs);
    }
    return 0;
}
