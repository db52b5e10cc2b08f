#pragma once

// Progress of a long run on stderr, in one of three forms:
//   live   - a terminal: one line redrawn in place (done/total, clean, rate, ETA)
//   steps  - a pipe or file: one line at every tenth of the way
//   quiet  - nothing

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

namespace mosswick::cli {

class ProgressLine
{
public:
    enum class Mode { quiet, steps, live };

    ProgressLine(QTextStream &err, Mode mode, QString label);
    ~ProgressLine() { finish(); }

    void update(int done, int total, int clean);
    // Ends a live line so that later text starts on a line of its own.
    void finish();

private:
    QString text(int done, int total, int clean) const;

    QTextStream &m_err;
    Mode m_mode;
    QString m_label;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1;
    int m_lastStep = 0;
    bool m_lineOpen = false;
};

} // namespace mosswick::cli
