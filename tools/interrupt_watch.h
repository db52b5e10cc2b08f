#pragma once

// Turns Ctrl+C (SIGINT) into a call on the Qt event loop: the signal handler
// only writes a byte to a self-pipe, which a QSocketNotifier picks up. The
// previous handler is restored when the watch ends. One watch at a time.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace mosswick::cli {

class InterruptWatch
{
public:
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

    bool interrupted() const { return m_interrupted; }

private:
    std::function<void()> m_onInterrupt;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_interrupted = false;
};

} // namespace mosswick::cli
