#include "ui/frame_pacer.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QGuiApplication>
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
}

void FramePacer::setCap(int framesPerSecond)
{
    m_cap = std::max(0, framesPerSecond);
    apply();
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
