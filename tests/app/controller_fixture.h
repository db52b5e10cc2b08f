#pragma once

// Fakes for driving AppController without sockets or a desktop: a clipboard,
// a scripted re-test engine and a scripted subnet scan.

#include "app/controller.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace mosswick::testing {

using namespace std::chrono_literals;

class FakeClipboard : public Clipboard
{
public:
    std::optional<QString> content;
    bool failWrites = false;
    QStringList writes;

    QCoro::Task<std::optional<QString>> readText() override { co_return content; }
    QCoro::Task<bool> writeText(QString text) override
    {
        if (failWrites)
            co_return false;
        content = text;
        writes.append(text);
        co_return true;
    }
};

class ScriptedProbeEngine : public ProbeEngine
{
public:
    struct Call {
        ProbeTarget target;
        QStringList ips;
    };
    QList<Call> calls;
    QHash<QString, ScanResult> answers; // by address; missing means not clean
    QHash<QString, double> speeds;      // MB/s by address; missing means not measured
    QList<QStringList> speedCalls;
    bool fail = false;
    std::chrono::milliseconds pause{5}; // how long one re-test takes

    QCoro::Task<QHash<QString, ScanResult>> testIps(ProbeTarget target, QStringList ips) override
    {
        calls.append({target, ips});
        co_await QCoro::sleepFor(pause);
        if (fail)
            throw std::runtime_error("probe blew up");
        QHash<QString, ScanResult> out;
        for (const QString &ip : ips)
            out.insert(ip, answers.value(ip, ScanResult{ip, false, 0}));
        co_return out;
    }

    QCoro::Task<QHash<QString, double>> measureSpeeds(ProbeTarget, QStringList ips) override
    {
        speedCalls.append(ips);
        co_await QCoro::sleepFor(pause);
        QHash<QString, double> out;
        for (const QString &ip : ips)
            if (speeds.contains(ip))
                out.insert(ip, speeds.value(ip));
        co_return out;
    }
};

// A subnet scan that replays a script of finished addresses: for each call,
// the script for that server's domain, each result after its own pause.
class ScriptedScan
{
public:
    struct Step {
        QString ip;
        bool ok;
        int delayMs;
        int afterMs = 5; // pause before this result finishes
    };
    struct Call {
        QString domain, path, subnet, uuid;
        int port;
    };
    QHash<QString, QList<Step>> scripts; // by domain
    QList<Call> calls;

    SubnetScan fn()
    {
        return [this](QString subnet, ProbeTarget target, QList<int>, ScanAbortPtr abort, ScanEvents events) {
            return run(abort, target.domain, events.onProgress, target.path, target.port, events.shouldStop, subnet,
                       target.uuid);
        };
    }

private:
    QCoro::Task<QList<ScanResult>> run(ScanAbortPtr abort, QString domain, ScanProgress onProgress, QString path,
                                       int port, ShouldStop shouldStop, QString subnet, QString uuid)
    {
        calls.append({domain, path, subnet, uuid, port});
        const QList<Step> steps = scripts.value(domain);
        QList<ScanResult> ranked;
        int finished = 0;
        for (const Step &step : steps) {
            if (shouldStop())
                break;
            // As a real probe does, an abort ends the wait at once rather than
            // when the step's time is up.
            QElapsedTimer waited;
            waited.start();
            do {
                const std::chrono::milliseconds left{std::max<qint64>(0, step.afterMs - waited.elapsed())};
                co_await QCoro::sleepFor(std::min(left, std::chrono::milliseconds(10)));
            } while (waited.elapsed() < step.afterMs && !abort->isAborted());
            if (shouldStop() || abort->isAborted())
                break; // in flight when the stop came: dropped
            const ScanResult r{step.ip, step.ok, step.delayMs};
            ++finished;
            if (r.ok) {
                const auto at = std::find_if(ranked.cbegin(), ranked.cend(),
                                             [&](const ScanResult &x) { return x.delayMs > r.delayMs; });
                ranked.insert(at - ranked.cbegin(), r);
            }
            onProgress(finished, 254, r);
        }
        co_return ranked;
    }
};

// Runs the steps on the event loop, each `gap` after the one before (the
// first `gap` from now), and returns once the last has run. Timers of one
// thread fire in the order of their deadlines, and each step times its
// successor right after it acted, so a step lands on the same side of an
// interval the step before started (give coarse timers 5 % of theirs) however
// busy the machine is.
inline bool runSpaced(std::chrono::milliseconds gap, QList<std::function<void()>> steps)
{
    qsizetype next = 0;
    std::function<void()> schedule = [&] {
        QTimer::singleShot(gap, Qt::PreciseTimer, [&] {
            steps[next++]();
            if (next < steps.size())
                schedule();
        });
    };
    if (!steps.isEmpty())
        schedule();
    return QTest::qWaitFor([&] { return next == steps.size(); }, 60000);
}

// Controller with fakes and a preferences file in a temporary folder.
struct Fixture {
    QTemporaryDir dir;
    AppTimings timings; // the window's; tests shorten what they wait for
    FakeClipboard clipboard;
    ScriptedProbeEngine engine;
    ScriptedScan scan;
    std::unique_ptr<AppController> controller;
    QStringList toasts;

    QString prefsPath() const { return dir.filePath(QStringLiteral("quorvel_scanner_prefs.json")); }

    AppController &make()
    {
        controller = std::make_unique<AppController>(engine, PrefsStore(prefsPath()), clipboard, scan.fn(), timings);
        QObject::connect(controller.get(), &AppController::toast, [this](const QString &m) { toasts.append(m); });
        return *controller;
    }

    Json prefs() const { return PrefsStore(prefsPath()).read(); }
};

// The addresses of a list of results, in order.
inline QStringList ips(const QList<ScanResult> &results)
{
    QStringList out;
    for (const ScanResult &r : results)
        out.append(r.ip);
    return out;
}

inline QString link(const QString &uuid, const QString &host, const QString &name, const QString &extra = {})
{
    return QStringLiteral("vless://%1@%2:443?path=/ws%3#%4").arg(uuid, host, extra, name);
}

} // namespace mosswick::testing
