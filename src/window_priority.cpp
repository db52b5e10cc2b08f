/*
 * Lowers every thread of this process except the engine's to kWindowNiceness. It learns the
 * engine's kernel thread id by running gettid on that thread, then walks the thread ids listed
 * under /proc/self/task.
 */
#include "window_priority.h"

#include "engine/scan_engine.h"

#include <QDir>

#include <future>
#include <sys/resource.h>
#include <unistd.h>

namespace mosswick {

namespace {

pid_t engineThreadId()
{
    // Blocks the caller until the engine thread has run the posted task and set the id.
    std::promise<pid_t> id;
    ScanEngine::instance().post([&id] { id.set_value(::gettid()); });
    return id.get_future().get();
}

} // namespace

void yieldCoresToProbes()
{
    const pid_t engine = engineThreadId();
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        bool ok = false;
        const auto tid = pid_t(task.toInt(&ok));
        if (!ok || tid == engine)
            continue;
        errno = 0;
        const int current = ::getpriority(PRIO_PROCESS, id_t(tid));
        if (errno == 0 && current < kWindowNiceness)
            ::setpriority(PRIO_PROCESS, id_t(tid), kWindowNiceness); // a thread that ended meanwhile is no matter
    }
}

} // namespace mosswick
