// The home page under load, run by hand under Xvfb:
//   bench_home grow        frames while a 254-address list grows at the real
//                          rate, Original versus Performance preset
//   bench_home notify      cost of one progress notification with 254 results:
//                          a list property rebuilt per notification versus the
//                          results model's single insert
//   bench_home tick        cost of one progress tick of a running scan on the
//                          real home page with 254 results: µs per tick and
//                          the QML bindings its notifications reach
//   bench_home startup     process start to the first frame of the home page,
//                          beside a bare Qt Quick window
// Each prints a Markdown table.

#include "../../tests/app/controller_fixture.h"

#include "ui/ui_setup.h"

#include "notify_counter.h"
#include "process_usage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

// Runs one of several hand-run measurements of the home page, chosen by the first argument, and
// prints its result as a Markdown table. grow and tick drive a Fixture's scripted scan through the
// window that loadScannerApp builds. notify compares a rebuilt QVariantList property with
// ResultsModel in a bare QQuickView. startup launches this same executable in first-frame mode and
// times each child until its first output. The application object is a TickTimingApp, whose notify
// override times progress-timer events only while tickCost has set its counter pointer.
Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

// Takes the list by value, so sorting leaves the caller's list alone. For an even count it returns
// the upper of the two middle values: 40 samples give index 20. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// 254 clean addresses, one every 20 ms (a loopback /24 takes about 5 s).
void growOnce(const char *preset)
{
    Fixture f;
    QList<ScriptedScan::Step> steps;
    for (int i = 1; i <= 254; ++i)
        steps.append({QStringLiteral("10.0.0.%1").arg(i), true, 20 + (i * 37) % 500, 20});
    f.scan.scripts.insert(QStringLiteral("cdn.example"), steps);
    AppController &c = f.make();
    c.appearance()->applyPreset(QString::fromLatin1(preset));
    c.intake()->domainField()->setText(QStringLiteral("cdn.example"));
    c.intake()->uuidField()->setText(QStringLiteral("id"));

    QQmlApplicationEngine engine;
    QQuickWindow *window = loadScannerApp(engine, c);
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::printf("| %s | failed to open |\n", preset);
        return;
    }
    // The frame counter is connected only after this settle time, so frames drawn while the window
    // opens are not counted.
    QTest::qWait(500);
    int frames = 0;
    // The lambda holds frames by reference. The window belongs to the local engine and is
    // destroyed with it, so the connection ends before frames goes out of scope.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; }, Qt::DirectConnection);
    QElapsedTimer wall;
    wall.start();
    // The CPU baseline is taken before toggleScan, so the work of starting the scan is counted
    // too.
    const double cpu0 = cpuSeconds();
    c.session()->toggleScan();
    // The macro keeps the event loop running while it polls. After 60 s without Done it returns
    // from this function, so no row is printed for that run.
    QTRY_VERIFY_WITH_TIMEOUT(c.session()->status() == ScanSession::ScanStatus::Done, 60000);
    const double seconds = wall.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    // Example: 300 frames over 5.0 s with 1.5 s of CPU give 60.0 fps and 5.0 CPU ms per frame.
    // Zero frames give 0 instead of a division by zero.
    std::printf("| %s | %.1f | %d | %.1f | %.1f |\n", preset, seconds, frames, frames / seconds,
                frames ? 1000.0 * cpu / frames : 0.0);
}

int grow()
{
    std::printf("| preset | scan s | frames | fps | CPU ms per frame |\n|---|---|---|---|---|\n");
    // Each preset runs twice, alternating, and every run builds its own Fixture and engine, so the
    // table gets two independent rows per preset.
    for (const char *preset : {"original", "performance", "original", "performance"})
        growOnce(preset);
    return 0;
}

// The list as views used to get it: a property rebuilt on every notification.
class ListHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
public:
    QList<ScanResult> rows;
    // Builds a new list of maps on every read. Each changed() therefore hands the Repeater a fresh
    // array, and it recreates its delegates; that rebuild is the cost being timed.
    QVariantList results() const
    {
        QVariantList list;
        for (const ScanResult &r : rows)
            list.append(QVariantMap{{"ip", r.ip}, {"ok", r.ok}, {"delayMs", r.delayMs}});
        return list;
    }
signals:
    void changed();
};

const char *const kListScene = R"(
import QtQuick
import Mosswick.Ui
Flickable {
    width: 520; height: 800; contentHeight: column.height
    property var source
    Column {
        id: column; width: 520; spacing: 10
        Repeater {
            model: source.results
            ResultRow { required property var modelData; ip: modelData.ip; delayMs: modelData.delayMs; figures: ""; marks: ""; width: 520 }
        }
    }
})";

const char *const kModelScene = R"(
import QtQuick
import Mosswick.Ui
Flickable {
    width: 520; height: 800; contentHeight: column.height
    property var source
    Column {
        id: column; width: 520; spacing: 10
        Repeater {
            model: source
            ResultRow { width: 520 }
        }
    }
})";

int notifyCost()
{
    QList<ScanResult> rows;
    for (int i = 1; i <= 254; ++i)
        rows.append({QStringLiteral("10.0.0.%1").arg(i), true, 20 + i});
    const ScanResult extra{QStringLiteral("10.0.1.1"), true, 30};
    // With 40 rounds the median is the 21st smallest sample.
    constexpr int rounds = 40;

    QQuickView view;
    QQmlEngine &engine = *view.engine();
    std::printf("| list | µs per notification (median of %d) |\n|---|---|\n", rounds);

    {
        ListHolder holder;
        // Starts from 253 rows, so the inserted row brings the list to 254 results while it is
        // timed.
        holder.rows = rows.mid(0, 253);
        QQmlComponent component(&engine);
        component.setData(kListScene, QUrl());
        std::unique_ptr<QObject> scene(component.createWithInitialProperties({{"source", QVariant::fromValue(&holder)}}));
        if (!scene) {
            std::printf("%s\n", qPrintable(component.errorString()));
            return 1;
        }
        QList<double> us;
        for (int i = 0; i < rounds; ++i) {
            // Each round inserts one row and removes it again. The size therefore swings between
            // 253 and 254, and every timed notification sees the same list.
            holder.rows.insert(10, extra); // one more clean address
            QElapsedTimer t;
            t.start();
            emit holder.changed();
            // Includes one event-loop pass in the timing, so work posted by the change is counted
            // as well.
            QCoreApplication::processEvents();
            us.append(t.nsecsElapsed() / 1000.0);
            holder.rows.removeAt(10);
            emit holder.changed();
            QCoreApplication::processEvents();
        }
        std::printf("| QVariantList property (before) | %.0f |\n", median(us));
    }
    {
        ResultsModel model;
        model.reset(rows.mid(0, 253));
        QQmlComponent component(&engine);
        component.setData(kModelScene, QUrl());
        std::unique_ptr<QObject> scene(component.createWithInitialProperties({{"source", QVariant::fromValue(&model)}}));
        if (!scene) {
            std::printf("%s\n", qPrintable(component.errorString()));
            return 1;
        }
        QList<double> us;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            model.insertAt(10, extra);
            QCoreApplication::processEvents();
            us.append(t.nsecsElapsed() / 1000.0);
            // Restores the model with a copy that lacks row 10. This happens after the sample is
            // taken, so the removal is not timed.
            QList<ScanResult> back = model.rows();
            back.removeAt(10);
            model.sync(back);
            QCoreApplication::processEvents();
        }
        std::printf("| ResultsModel insert (after) | %.0f |\n", median(us));
    }
    return 0;
}

// Times the delivery of the progress timer's events: one tick of a running
// scan, from the timer to the last binding it re-evaluated.
class TickTimingApp : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    NotifyCounter *counter = nullptr;
    QList<double> tickUs;
    QList<long long> tickReached, tickNotifications;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Everything except timer events for the object named progressTick passes straight
        // through, as does every event while counter is null.
        if (!counter || event->type() != QEvent::Timer || receiver->objectName() != QLatin1String("progressTick"))
            return QGuiApplication::notify(receiver, event);
        // Snapshots the counters before dispatch, so each recorded value is the delta for that
        // single tick.
        const long long reached = counter->reached, notifications = counter->notifications;
        QElapsedTimer t;
        t.start();
        const bool handled = QGuiApplication::notify(receiver, event);
        tickUs.append(t.nsecsElapsed() / 1000.0);
        tickReached.append(counter->reached - reached);
        tickNotifications.append(counter->notifications - notifications);
        return handled;
    }
};

int tickCost()
{
    // This cast is valid only because main constructs a TickTimingApp.
    auto *app = static_cast<TickTimingApp *>(QCoreApplication::instance());
    Fixture f;
    QList<ScriptedScan::Step> steps;
    for (int i = 1; i <= 254; ++i)
        steps.append({QStringLiteral("10.0.0.%1").arg(i), true, 20 + (i * 37) % 500, 0});
    // Then refused addresses, closer together than the 90 ms notification
    // window, so each tick is the progress timer's.
    for (int i = 1; i <= 300; ++i)
        steps.append({QStringLiteral("10.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250), false, 0, 30});
    // The 254 clean steps come first, so by the time ticks are sampled all 254 results are in the
    // list.
    f.scan.scripts.insert(QStringLiteral("cdn.example"), steps);
    AppController &c = f.make();
    c.intake()->domainField()->setText(QStringLiteral("cdn.example"));
    c.intake()->uuidField()->setText(QStringLiteral("id"));

    QQmlApplicationEngine engine;
    QQuickWindow *window = loadScannerApp(engine, c);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    NotifyCounter counter;
    // Watches the controller and its direct children, so notifications from its sub-objects count
    // toward each tick.
    counter.watch(&c);
    for (QObject *child : c.findChildren<QObject *>(Qt::FindDirectChildrenOnly))
        counter.watch(child);
    c.session()->toggleScan();
    // Waiting for 260 scanned addresses puts the scan 6 steps into the refused block. The
    // remaining 294 steps at 30 ms each last about 8.8 s, which covers the 8 s sampling window.
    if (!QTest::qWaitFor([&] { return c.session()->scanned() >= 260; }, 30000))
        return 1;
    app->counter = &counter;
    QTest::qWait(8000);
    app->counter = nullptr;
    // Toggles the scan a second time once sampling has stopped, before the results are reported.
    c.session()->toggleScan();

    QList<double> reached, notifications;
    // The tick counts are converted to double so that median can take them.
    for (long long n : app->tickReached)
        reached.append(double(n));
    for (long long n : app->tickNotifications)
        notifications.append(double(n));
    std::printf("| ticks | µs per tick (median) | notifications per tick | bindings reached per tick |\n"
                "|---|---|---|---|\n| %lld | %.0f | %.0f | %.0f |\n",
                (long long)app->tickUs.size(), median(app->tickUs), median(notifications), median(reached));
    return 0;
}

// Child side of the start-up measure: opens the window and exits on its first frame.
int firstFrame(const QString &kind)
{
    // The objects for both kinds are declared up front, so whichever window is chosen outlives the
    // event loop below.
    QQmlApplicationEngine engine;
    QTemporaryDir dir;
    FakeClipboard clipboard;
    RealProbeEngine probes;
    std::unique_ptr<AppController> controller;
    QQuickWindow *window = nullptr;
    QQuickView bare;
    if (kind == QLatin1String("home")) {
        controller = std::make_unique<AppController>(
            probes, PrefsStore(dir.filePath(QStringLiteral("quorvel_scanner_prefs.json"))), clipboard);
        window = loadScannerApp(engine, *controller);
    } else {
        // An empty data URL gives the bare view nothing to load beyond its own window.
        bare.setSource(QUrl(QStringLiteral("data:text/plain,")));
        bare.setColor(Qt::black);
        bare.resize(460, 820);
        bare.show();
        window = &bare;
    }
    if (!window)
        return 1;
    // Queued, so the exit is posted to the main thread's event loop rather than made from
    // whichever thread emits frameSwapped. The "frame" line is what the parent waits for.
    QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [] {
        std::printf("frame\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

int startup(const QString &self)
{
    std::printf("| window | ms to first frame (median of 7) |\n|---|---|\n");
    for (const char *kind : {"bare", "home"}) {
        QList<double> ms;
        for (int i = 0; i < 7; ++i) {
            QProcess child;
            QElapsedTimer t;
            t.start();
            child.start(self, {QStringLiteral("first-frame"), QString::fromLatin1(kind)});
            // Returns at the child's first output, the "frame" line, so each sample covers process
            // start up to the first frame. A child that never prints costs the full 30 s wait.
            child.waitForReadyRead(30000);
            ms.append(t.nsecsElapsed() / 1e6);
            // Waits for each child to exit, so the seven runs never overlap.
            child.waitForFinished(30000);
        }
        std::printf("| %s | %.0f |\n", kind, median(ms));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Every mode uses TickTimingApp; its notify override stays a pass-through until tickCost sets
    // a counter.
    TickTimingApp app(argc, argv);
    setUpUi();
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("grow"))
        return grow();
    if (mode == QLatin1String("notify"))
        return notifyCost();
    if (mode == QLatin1String("tick"))
        return tickCost();
    if (mode == QLatin1String("startup"))
        return startup(args.first());
    // first-frame is the child side of startup and is left out of the usage line.
    if (mode == QLatin1String("first-frame"))
        return firstFrame(args.value(2));
    std::fprintf(stderr, "usage: bench_home grow|notify|tick|startup\n");
    return 2;
}

#include "bench_home.moc"
