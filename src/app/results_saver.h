#pragma once

// "Save results…": the ranked addresses on show written to a file the user
// picked, as CSV or JSON with the command line's columns. The file is written
// whole beside its place and then moved there, so a failed write leaves the
// file that was there before (and the results on screen) as they were.

#include "app/results_model.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace mosswick {

class ResultsSaver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(mosswick::ResultsModel *results READ results WRITE setResults NOTIFY resultsChanged)

public:
    explicit ResultsSaver(QObject *parent = nullptr);

    ResultsModel *results() const { return m_results; }
    void setResults(ResultsModel *results);

    // JSON when the name ends in .json, else CSV. Emits saved or failed with
    // what to tell the user, and returns whether it was written.
    Q_INVOKABLE bool save(const QUrl &file);

signals:
    void resultsChanged();
    void saved(const QString &message);
    void failed(const QString &message);

private:
    QPointer<ResultsModel> m_results;
};

} // namespace mosswick
