#include "app/fps.h"

#include "app/method_channel.h"

namespace mosswick {

QCoro::Task<> applyFpsLimit(int fps)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("fps"), fps);
    try {
        auto call = MethodChannels::instance().invoke(kFpsChannel, kFpsSetMethod, arguments);
        co_await call;
    } catch (...) {
        // A host without the channel keeps its refresh rate; nothing to tell the user.
    }
}

} // namespace mosswick
