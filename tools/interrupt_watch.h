#pragma once

// Turns Ctrl+C (SIGINT) and SIGTERM (sent by `timeout` and service managers)
// into a call on the Qt event loop: the signal handler only writes the signal
// number to a self-pipe, which a QSocketNotifier picks up. The previous
// handlers are restored when the watch ends. One watch at a time.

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

    bool interrupted() const { return m_signal != 0; }
    // The exit status a shell expects after that signal (128 + its number).
    int exitCode() const { return 128 + m_signal; }

private:
    std::function<void()> m_onInterrupt;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_signal = 0;
};

} // namespace mosswick::cli
