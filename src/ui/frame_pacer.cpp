#include "ui/frame_pacer.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace mosswick {

// Advances animations at a fixed period on a monotonic clock. Ticks are
// scheduled against absolute due times, so 30 per second stays 30.0, not the
// 30.3 a 33 ms repeating timer gives; a late tick is not made up for.
class PacedAnimationDriver final : public QAnimationDriver
{
public:
    PacedAnimationDriver()
    {
        m_tick.setSingleShot(true);
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] { onTick(); });
        m_clock.start();
    }

    void setPeriodMs(double period) { m_periodMs = period; }
    double periodMs() const { return m_periodMs; }
    qint64 elapsed() const override { return m_clock.elapsed(); }

protected:
    void start() override
    {
        QAnimationDriver::start();
        m_nextDueMs = double(m_clock.elapsed());
        schedule();
    }

    void stop() override
    {
        m_tick.stop();
        QAnimationDriver::stop();
    }

private:
    void onTick()
    {
        advance();
        if (!isRunning())
            return;
        const double now = double(m_clock.elapsed());
        m_nextDueMs += m_periodMs;
        if (m_nextDueMs < now)
            m_nextDueMs = now + m_periodMs * 0.5; // fell behind: catch the next slot, don't burst
        schedule();
    }

    void schedule()
    {
        const double wait = m_nextDueMs - double(m_clock.elapsed());
        m_tick.start(std::max(0, int(std::ceil(wait))));
    }

    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_periodMs = 1000.0 / 60.0;
    double m_nextDueMs = 0;
};

FramePacer &FramePacer::instance()
{
    static FramePacer *pacer = new FramePacer; // lives as long as the program
    return *pacer;
}

FramePacer::FramePacer() = default;
FramePacer::~FramePacer() = default;

void FramePacer::setCap(int framesPerSecond)
{
    m_cap = std::max(0, framesPerSecond);
    if (!m_windowUp) {
        // The toolkit installs its own animation clock with the first window;
        // ours must go in after it, so wait for a window to be shown.
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (qobject_cast<QQuickWindow *>(window) && window->isExposed())
                m_windowUp = true;
        }
        if (!m_windowUp && !m_watching && m_cap > 0 && qApp) {
            m_watching = true;
            qApp->installEventFilter(this);
        }
    }
    apply();
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && qobject_cast<QQuickWindow *>(watched)) {
        qApp->removeEventFilter(this);
        m_watching = false;
        m_windowUp = true;
        QTimer::singleShot(0, this, [this] { apply(); });
    }
    return false;
}

void FramePacer::apply()
{
    if (!m_windowUp || (m_cap == 0 && !m_driver))
        return;
    double period = 0;
    if (m_cap > 0) {
        period = 1000.0 / m_cap;
    } else {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
        period = 1000.0 / rate;
    }
    if (!m_driver) {
        m_driver = std::make_unique<PacedAnimationDriver>();
        m_driver->setPeriodMs(period);
        m_driver->install();
        return;
    }
    m_driver->setPeriodMs(period);
}

double FramePacer::tickIntervalMs() const
{
    return m_driver ? m_driver->periodMs() : 0.0;
}

} // namespace mosswick
