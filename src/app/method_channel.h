#pragma once

// A minimal in-process named method channel between the program and its host
// side: the host registers a handler for a channel name; the program invokes a
// method with a map argument and awaits the reply. A missing handler or a
// handler's error reaches the caller as a ChannelError.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

namespace mosswick {

class ChannelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using MethodHandler = std::function<QCoro::Task<QVariant>(QString method, QVariantMap arguments)>;

class MethodChannels
{
public:
    static MethodChannels &instance();

    // Installs (or with an empty handler removes) the handler of a channel.
    void setHandler(const QString &channel, MethodHandler handler);

    // Completes on a later turn of the event loop, never synchronously.
    QCoro::Task<QVariant> invoke(QString channel, QString method, QVariantMap arguments);

private:
    QHash<QString, MethodHandler> m_handlers;
};

} // namespace mosswick
