#include "ui/frame_pacer.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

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

FramePacer::FramePacer()
{
    m_release.setSingleShot(true);
    m_release.setTimerType(Qt::PreciseTimer);
    connect(&m_release, &QTimer::timeout, this, &FramePacer::releaseHeldWindows);
    m_clock.start();
}

FramePacer::~FramePacer() = default;

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::UpdateRequest || m_cap <= 0 || !watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    const double period = 1000.0 / m_cap;
    const double now = m_clock.nsecsElapsed() / 1e6;
    auto last = m_lastFrameMs.find(window);
    // Half a millisecond of slack: timers fire on whole milliseconds.
    if (last == m_lastFrameMs.end() || now - *last >= period - 0.5) {
        // Slots stay on a fixed grid while frames keep coming, so 30 stays 30.
        const double slot = last == m_lastFrameMs.end() || now - *last > 2 * period ? now : *last + period;
        m_lastFrameMs.insert(window, std::min(now, slot));
        if (last == m_lastFrameMs.end())
            connect(window, &QObject::destroyed, this, [this, window] { m_lastFrameMs.remove(window); });
        return false;
    }
    if (!m_held.contains(window))
        m_held.append(window);
    const double wait = *last + period - now;
    if (!m_release.isActive() || m_release.remainingTime() > wait)
        m_release.start(std::max(0, int(std::ceil(wait))));
    return true; // held back; released at the window's next slot
}

void FramePacer::releaseHeldWindows()
{
    const QList<QPointer<QWindow>> held = std::exchange(m_held, {});
    for (const QPointer<QWindow> &window : held) {
        if (window)
            window->requestUpdate();
    }
}

namespace {

QtMessageHandler g_nextHandler = nullptr;

// The render loop tries to install its own clock after ours and says so once
// per window; that refusal is the intended outcome, not news for the user.
void quietDriverRefusal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QUnifiedTimer: animation driver already installed")))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

void FramePacer::install()
{
    if (m_driver)
        return;
    g_nextHandler = qInstallMessageHandler(quietDriverRefusal);
    m_driver = std::make_unique<PacedAnimationDriver>();
    apply();
    m_driver->install();
    QCoreApplication::instance()->installEventFilter(this);
}

void FramePacer::setCap(int framesPerSecond)
{
    m_cap = std::max(0, framesPerSecond);
    apply();
    if (m_cap == 0)
        releaseHeldWindows();
}

void FramePacer::apply()
{
    if (!m_driver)
        return;
    double rate = m_cap;
    if (rate <= 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    }
    m_driver->setPeriodMs(1000.0 / rate);
}

} // namespace mosswick
