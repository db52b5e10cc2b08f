#include "progress_line.h"

namespace mosswick::cli {

namespace {

constexpr qint64 kRedrawMs = 100; // a live line is redrawn at most this often

QString duration(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    return QStringLiteral("%1m%2s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ProgressLine::ProgressLine(QTextStream &err, Mode mode, QString label, std::function<int()> columns)
    : m_err(err)
    , m_mode(mode)
    , m_label(std::move(label))
    , m_columns(std::move(columns))
{
    m_clock.start();
}

QString ProgressLine::text(int done, int total, int clean) const
{
    QString line = QStringLiteral("%1 %2/%3, clean %4").arg(m_label).arg(done).arg(total).arg(clean);
    if (m_mode == Mode::steps)
        return line + QStringLiteral(" (%1%)").arg(total ? done * 100 / total : 100);
    const double seconds = m_clock.nsecsElapsed() / 1e9;
    if (done > 0 && seconds > 0) {
        const double rate = done / seconds;
        line += QStringLiteral(", %1/s").arg(rate, 0, 'f', rate < 10 ? 1 : 0);
        if (done < total)
            line += ", ETA " + duration(qint64((total - done) / rate + 0.5));
    }
    return line;
}

void ProgressLine::update(int done, int total, int clean)
{
    switch (m_mode) {
    case Mode::quiet:
        return;
    case Mode::steps: {
        const int step = total ? done * 10 / total : 10;
        if (step <= m_lastStep)
            return;
        m_lastStep = step;
        m_err << text(done, total, clean) << "\n";
        break;
    }
    case Mode::live: {
        const qint64 now = m_clock.elapsed();
        if (done < total && m_lastDrawMs >= 0 && now - m_lastDrawMs < kRedrawMs)
            return;
        m_lastDrawMs = now;
        QString line = text(done, total, clean);
        // The last column is left free: some terminals wrap on writing it.
        const int columns = m_columns ? m_columns() : 0;
        if (columns > 1 && line.size() > columns - 1)
            line.truncate(columns - 1);
        m_err << "\r\x1b[K" << line; // back to column 0, clear the old text
        m_lineOpen = true;
        break;
    }
    }
    m_err.flush();
}

void ProgressLine::finish()
{
    if (!m_lineOpen)
        return;
    m_lineOpen = false;
    m_err << "\n";
    m_err.flush();
}

} // namespace mosswick::cli
