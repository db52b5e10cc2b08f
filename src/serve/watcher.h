#pragma once

// Keeps `count` clean addresses per server: a period re-checks the served
// addresses (and a few spares) with the full three-probe test, puts the best
// spare in place of one that failed, and scans the ranges when too few pass.
// A working address gives its slot up only to one clearly faster (see
// clearlyFaster), so that clients do not flap between near-equal addresses.
// When nothing passes, the last known good stay served. Every period is
// recorded in the history as a run of its own kind.

#include "serve/subscription_documents.h"

#include "engine/probe_pool.h"
#include "engine/scan_options.h"
#include "engine/scan_result.h"
#include "engine/vless_config.h"
#include "history/history_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mosswick {
class ScanAbort;
namespace history {
class HistoryWriter;
}
} // namespace mosswick

namespace mosswick::serve {

using namespace std::chrono_literals;

struct WatchSettings {
    int count = 5;
    std::chrono::milliseconds every = 15min;
    int workers = 12;
    ScanOptions probing; // the sweep's options and a test's connect limit
    int lastScans = 3;   // known good: clean in one of the server's last K scans
    bool record = true;
    QString historyPath;
    history::Retention retention;
    // Ranges as written ("a.b.c", "a.b.c.0/22", an address) into addresses;
    // those it cannot read are left out.
    std::function<AddressSequence(const QStringList &ranges)> expandRanges;
    // Why the route to the edges runs through a tunnel (re-checks would then
    // measure the tunnel), or empty when it does not. Null: never asked.
    std::function<QString()> tunnelHoldsRoute;
};

struct WatchedServer {
    VlessConfig config;
    QStringList ranges; // empty: the ranges of the server's recent scans in the history
};

struct ServedAddress {
    QString ip;
    int delayMs = 0;
    QDateTime checkedAt; // the last test that passed
};

// A spare replaces a working served address only when it is faster by at
// least a quarter and by at least 20 ms: jitter between two edges of one
// CDN stays well inside either, and a client reconnects only for a gain a
// person would notice.
bool clearlyFaster(int candidateMs, int servedMs);

class Watcher : public QObject
{
    Q_OBJECT
public:
    Watcher(QList<WatchedServer> servers, WatchSettings settings, QObject *parent = nullptr);
    // Ends a period in flight (its sockets are cut) before it goes.
    ~Watcher() override;

    // A period now, then one every `every` from the start of the last.
    void start();
    // No further period; the one in flight ends at once, changing nothing.
    void stop();
    bool refreshing() const { return m_refreshing; }

    // One period of every server.
    QCoro::Task<> refresh();

    int serverCount() const { return int(m_watches.size()); }
    const VlessConfig &server(int index) const { return m_watches[size_t(index)].server.config; }
    QList<ServedAddress> served(int index) const { return m_watches[size_t(index)].served; }
    // Every server's served addresses in their slots, and the fastest of all.
    QList<ServedLink> servedLinks() const;
    std::optional<ServedLink> bestLink() const;
    SubscriptionDocuments documents() const;
    QDateTime lastPeriod() const { return m_lastPeriod; }
    qint64 periods() const { return m_periods; }

signals:
    // After every period, whether or not anything changed.
    void refreshed();
    // What a person (or a journal) should read: never the UUID, never a token.
    void log(const QString &line);

private:
    struct Watch {
        WatchedServer server;
        QStringList ranges;           // resolved at the first period
        QList<ServedAddress> served;  // slots, in order
        QList<ScanResult> spares;     // clean, not served, fastest first
        bool started = false;
    };

    QCoro::Task<> refreshServer(size_t index);
    QCoro::Task<QList<ScanResult>> testAll(VlessConfig config, AddressSequence addresses,
                                           std::function<void(const ScanResult &)> each);
    void firstPeriod(Watch &w, QStringList *candidates);
    void scheduleNext();
    QString named(const Watch &w) const;

    std::vector<Watch> m_watches;
    WatchSettings m_settings;
    std::unique_ptr<history::HistoryWriter> m_writer;
    std::shared_ptr<ScanAbort> m_abort;
    QTimer m_timer;
    QElapsedTimer m_sinceStart;
    bool m_running = false;
    bool m_refreshing = false;
    QDateTime m_lastPeriod;
    qint64 m_periods = 0;
};

} // namespace mosswick::serve
