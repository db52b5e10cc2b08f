// After the scan of one server: the clean addresses tested again for loss and
// jitter, the best few downloaded from, and the list ordered as chosen.

#include "app/scan_session.h"

#include <QPointer>

namespace mosswick {

// Either pointer may be null. Without an engine measureClean returns at once, and without tuning
// both rounds and speed tests count as 0. The connection makes a change of list order re-rank the
// results immediately.
void ScanSession::setMeasuring(ProbeEngine *engine, ScanTuning *tuning)
{
    m_probeEngine = engine;
    m_tuning = tuning;
    if (tuning)
        connect(tuning, &ScanTuning::orderChanged, this, &ScanSession::applyOrder);
}

void ScanSession::applyOrder()
{
    // Without tuning the results keep their current order, but the model still receives the
    // measures and the results are settled again.
    if (m_tuning)
        rankBy(m_results, m_tuning->order(), m_measures);
    m_resultsModel->setMeasures(m_measures);
    settleResults(m_results);
    emit resultsChanged(false);
    notifyAll();
}

void ScanSession::addSpeeds(const QHash<QString, double> &speeds)
{
    for (auto it = speeds.cbegin(); it != speeds.cend(); ++it) {
        // A speed for an address with no entry creates one, and it clears any earlier failed mark.
        AddressMeasure &m = m_measures[it.key()];
        m.mbPerSecond = it.value();
        m.speedFailed = false;
    }
    applyOrder();
}

QCoro::Task<> ScanSession::measureClean(ProbeTarget server)
{
    const int rounds = m_tuning ? m_tuning->rounds() : 0;
    const int speedCount = m_tuning ? m_tuning->speedCount() : 0;
    if (!m_probeEngine || m_results.isEmpty() || (rounds == 0 && speedCount == 0))
        co_return;
    QPointer<ScanSession> self(this);
    QStringList clean;
    QHash<QString, QList<std::optional<int>>> delays;
    for (const ScanResult &r : std::as_const(m_results)) {
        clean << r.ip;
        delays[r.ip] << r.delayMs;
    }
    // Downloads are capped by the number of clean addresses: speedCount 5 with 3 clean gives 3.
    const int speedTests = int(std::min<qsizetype>(speedCount, clean.size()));
    // The ring goes on counting: each round tests every clean address, and
    // each download is one step more.
    m_runTotal = m_scanned + rounds * int(clean.size()) + speedTests;
    for (int round = 1; round <= rounds && !m_stopRequested; ++round) {
        m_stageText = tr("Round %1 of %2: testing the clean addresses again…").arg(round).arg(rounds);
        emit stateChanged();
        auto retest = m_probeEngine->testIps(server, clean);
        const QHash<QString, ScanResult> tested = co_await retest;
        // The session may be destroyed while the test is awaited, so the guarded pointer is
        // checked before any member is touched.
        if (!self)
            co_return;
        for (const QString &ip : std::as_const(clean)) {
            const ScanResult r = tested.value(ip);
            // A result that did not pass is stored as nullopt, so every address gains one entry
            // per round. With 2 rounds each list holds the scan's delay plus two more entries.
            delays[ip] << (r.ok ? std::optional<int>(r.delayMs) : std::nullopt);
        }
        m_scanned += int(clean.size());
        emit progressChanged();
    }
    if (rounds > 0) {
        // Ranked by the median of all the tests, as the command line does.
        for (ScanResult &r : m_results) {
            const Stability s = summarise(delays.value(r.ip));
            m_measures[r.ip].stability = s;
            // If no test was received, the address keeps the delay from the scan.
            if (s.received > 0)
                r.delayMs = s.medianMs;
        }
        // The best addresses for the download are taken from this delay order, not from the chosen
        // list order.
        rankBy(m_results, ScanTuning::Order::Delay, m_measures);
    }
    if (speedTests > 0 && !m_stopRequested) {
        m_stageText = speedTests == 1 ? tr("Measuring the speed of the best address…")
                                      : tr("Measuring the speed of the best %n addresses…", "", speedTests);
        emit stateChanged();
        QStringList best;
        // clean was built from m_results, so speedTests never exceeds the number of results.
        for (const ScanResult &r : m_results.first(speedTests))
            best << r.ip;
        auto download = m_probeEngine->measureSpeeds(server, best);
        const QHash<QString, double> speeds = co_await download;
        if (!self)
            co_return;
        for (const QString &ip : best) {
            AddressMeasure &m = m_measures[ip];
            // An address missing from the returned speeds counts as failed, and its speed is
            // emptied.
            m.mbPerSecond = speeds.contains(ip) ? std::optional<double>(speeds.value(ip)) : std::nullopt;
            m.speedFailed = !speeds.contains(ip);
        }
        m_scanned += speedTests;
    }
    // The stage text is cleared on every path that gets this far, including after a stop request.
    m_stageText.clear();
}

} // namespace mosswick
