// The scan history seen from the window: each finished or stopped scan of one
// server is recorded, and at start the loaded server's last results come back
// into the results section with their age.

#include "app/scan_session.h"

#include "history/age_text.h"

#include <QPointer>

namespace mosswick {

namespace {

history::ServerKey serverKeyOf(const ProbeTarget &server)
{
    return {server.domain, server.path, server.port, server.uuid};
}

} // namespace

void ScanSession::setHistory(history::HistoryWriter *writer)
{
    m_history = writer;
    restoreFromHistory();
}

void ScanSession::restoreFromHistory()
{
    const std::optional<ProbeTarget> server = m_intake.probeTarget();
    if (!m_history || !server || m_intake.configs().size() >= 2)
        return;
    QPointer<ScanSession> self(this);
    m_history->newestScan(serverKeyOf(*server), this,
                          [self](std::optional<history::StoredScan> scan) {
                              // A scan started meanwhile has the say.
                              if (!self || !scan || self->m_status != ScanStatus::Idle || !self->m_results.isEmpty())
                                  return;
                              QList<ScanResult> clean;
                              for (const history::Outcome &o : scan->outcomes) {
                                  if (o.clean)
                                      clean.append({o.ip, true, o.delayMs});
                              }
                              if (clean.isEmpty())
                                  return;
                              std::stable_sort(clean.begin(), clean.end(), [](const auto &a, const auto &b) {
                                  return a.delayMs < b.delayMs;
                              });
                              self->replaceResults(clean);
                              emit self->resultsChanged(true);
                              const QDateTime when = scan->finishedAt.isValid() ? scan->finishedAt : scan->startedAt;
                              const bool otherNetwork = scan->otherNetwork;
                              self->m_ageWording = [when, otherNetwork] {
                                  const QString age = history::ageText(when, QDateTime::currentDateTimeUtc());
                                  return otherNetwork ? tr("from %1, on another network").arg(age)
                                                      : tr("from %1").arg(age);
                              };
                              self->m_resultsAge = self->m_ageWording();
                              // The panel speaks of the server and results on show, not of pasting one.
                              const int cleanCount = int(clean.size());
                              self->setStatusMessage([cleanCount] {
                                  return tr("Showing this server's last scan (%n clean) — start a scan to test again",
                                            "", cleanCount);
                              });
                              self->notifyAll();
                          });
}

void ScanSession::recordScan(const ProbeTarget &server, bool stopped)
{
    if (!m_history || m_scanOutcomes.isEmpty())
        return;
    // A run per port probed: the history keys outcomes by port. Ports in the
    // order they were first seen, the link's own (0) as the server's.
    QList<int> ports;
    for (const ScanResult &r : std::as_const(m_scanOutcomes))
        if (!ports.contains(r.port))
            ports << r.port;
    const QString range = m_range.text();
    for (const int port : std::as_const(ports)) {
        history::ScanRecord record;
        record.server = serverKeyOf(server);
        if (port != 0)
            record.server.port = port;
        record.kind = m_range.discovered() ? history::RunKind::discovery : history::RunKind::scan;
        record.end = stopped ? history::RunEnd::stopped : history::RunEnd::finished;
        record.startedAt = m_scanStartedAt;
        record.finishedAt = QDateTime::currentDateTimeUtc();
        record.ranges = {range.endsWith(u'.') ? range.chopped(1) : range};
        for (const ScanResult &r : std::as_const(m_scanOutcomes)) {
            if (r.port != port)
                continue;
            if (const auto outcome = history::Outcome::from(r))
                record.outcomes.append(*outcome);
        }
        m_history->record(std::move(record));
    }
}

} // namespace mosswick
