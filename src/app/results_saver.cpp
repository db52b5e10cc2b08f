/*
 * Writes the rows of the linked ResultsModel to a file the user picked, as CSV or JSON, and
 * reports the outcome through saved or failed with a message for the user.
 */
#include "app/results_saver.h"

#include "history/results_export.h"
#include "history/results_file.h"

#include <QFileInfo>

namespace mosswick {

ResultsSaver::ResultsSaver(QObject *parent)
    : QObject(parent)
{
}

void ResultsSaver::setResults(ResultsModel *results)
{
    if (m_results == results)
        return;
    m_results = results;
    emit resultsChanged();
}

bool ResultsSaver::save(const QUrl &file)
{
    // A local file URL gives its path. Any other URL falls back to its text, so a bare path with
    // no scheme still passes the check below while a remote scheme is refused.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    const QString name = QFileInfo(path).fileName();
    if (!m_results || m_results->count() == 0) {
        emit failed(tr("Nothing to save yet: scan first"));
        return false;
    }
    if (path.isEmpty() || (!file.isLocalFile() && !file.scheme().isEmpty())) {
        emit failed(tr("Could not save: only a file on this computer can be written"));
        return false;
    }
    // A window scan tests each clean address once, as `scan` without rounds does.
    QList<history::ExportedAddress> rows;
    rows.reserve(m_results->count());
    for (const ScanResult &r : m_results->rows())
        rows << history::ExportedAddress{r.ip, r.delayMs};
    // The extension is matched regardless of case, so "out.JSON" is written as JSON and every
    // other name as CSV.
    const bool json = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
    const QByteArray contents = json ? history::resultsJson(rows) : history::resultsCsv(rows);

    history::ResultsFile out;
    QString error;
    // commit runs only after open succeeded; either step fills `error` for the message.
    if (!out.open(path, &error) || !out.commit(contents, &error)) {
        emit failed(tr("Could not save %1: %2").arg(name, error));
        return false;
    }
    emit saved(tr("Saved %n result(s) to %1", "", int(rows.size())).arg(name));
    return true;
}

} // namespace mosswick
