/*
 * Asks NetworkManager over the system bus for the SSID of the access point active on an interface,
 * in a chain of blocking calls of at most 300 ms each: the device for the interface name, that
 * device's active access point, then the point's Ssid property. A missing reply, an error or an
 * empty path at any step ends the chain with an empty result.
 */
#include "history/network_facts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace mosswick::history {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
// A scan waits for this at most a few times over: NetworkManager answers in
// milliseconds when it runs at all.
constexpr int kTimeoutMs = 300;

QVariant call(const QString &path, const QString &interface, const QString &method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::systemBus().call(message, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant value = reply.arguments().first();
    // Properties.Get wraps its answer in a D-Bus variant, which is unwrapped here; plain replies
    // such as GetDeviceByIpIface's object path pass through as they are.
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

QVariant property(const QString &path, const QString &interface, const QString &name)
{
    return call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
}

} // namespace

QByteArray wifiNetworkName(const QString &interfaceName)
{
    if (!QDBusConnection::systemBus().isConnected())
        return {};
    const auto device = call(QStringLiteral("/org/freedesktop/NetworkManager"), kService,
                             QStringLiteral("GetDeviceByIpIface"), {interfaceName})
                            .value<QDBusObjectPath>();
    if (device.path().isEmpty())
        return {};
    const auto accessPoint = property(device.path(), kService + QStringLiteral(".Device.Wireless"),
                                      QStringLiteral("ActiveAccessPoint"))
                                 .value<QDBusObjectPath>();
    // The path "/" stands for no access point and is treated like none.
    if (accessPoint.path().isEmpty() || accessPoint.path() == u"/")
        return {};
    return property(accessPoint.path(), kService + QStringLiteral(".AccessPoint"), QStringLiteral("Ssid")).toByteArray();
}

} // namespace mosswick::history
