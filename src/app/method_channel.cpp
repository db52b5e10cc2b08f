#include "app/method_channel.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace mosswick {

MethodChannels &MethodChannels::instance()
{
    static MethodChannels channels;
    return channels;
}

void MethodChannels::setHandler(const QString &channel, MethodHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

QCoro::Task<QVariant> MethodChannels::invoke(QString channel, QString method, QVariantMap arguments)
{
    // Like a message to the host, the reply always comes back asynchronously.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const MethodHandler handler = m_handlers.value(channel);
    if (!handler)
        throw ChannelError("No handler for method " + method.toStdString() + " on channel " + channel.toStdString());
    auto reply = handler(std::move(method), std::move(arguments));
    co_return co_await reply;
}

} // namespace mosswick
