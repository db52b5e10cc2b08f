#include "fps_host.h"

#include "app/fps.h"
#include "app/method_channel.h"
#include "ui/frame_pacer.h"

namespace mosswick {

void registerFpsHost()
{
    // Before the first window, so the paced clock is the one animations use.
    FramePacer::instance().install();
    MethodChannels::instance().setHandler(kFpsChannel, [](QString method, QVariantMap arguments) -> QCoro::Task<QVariant> {
        if (method != kFpsSetMethod)
            throw ChannelError("Unknown method " + method.toStdString());
        bool ok = false;
        const int fps = arguments.value(QStringLiteral("fps")).toInt(&ok);
        if (!ok || fps < 0)
            throw ChannelError("Bad frame-rate cap");
        FramePacer::instance().setCap(fps);
        co_return QVariant();
    });
}

} // namespace mosswick
