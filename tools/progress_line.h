#pragma once

// Progress of a long run on stderr, in one of three forms:
//   live   - a terminal: one line redrawn in place (done/total, clean, rate, ETA),
//            cut to the terminal's width
//   steps  - a pipe or file: one line at every tenth of the way
//   quiet  - nothing

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

#include <functional>

namespace mosswick::cli {

class ProgressLine
{
public:
    enum class Mode { quiet, steps, live };

    // `columns` gives the terminal's width: a live line is cut to fit it, as
    // a line that wraps can't be redrawn in place.
    ProgressLine(QTextStream &err, Mode mode, QString label, std::function<int()> columns = {});
    ~ProgressLine() { finish(); }

    void update(int done, int total, int clean);
    // Ends a live line so that later text starts on a line of its own.
    void finish();

private:
    QString text(int done, int total, int clean) const;

    QTextStream &m_err;
    Mode m_mode;
    QString m_label;
    std::function<int()> m_columns;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1;
    int m_lastStep = 0;
    bool m_lineOpen = false;
};

} // namespace mosswick::cli
