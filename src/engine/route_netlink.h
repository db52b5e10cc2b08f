#pragma once

// Questions to the kernel's routing tables over rtnetlink: which way a
// connection to an address would leave, the default route, what kind of link
// an interface is and the hardware address of a neighbour. Nothing is sent to
// the network. One netlink socket per RouteTable, closed with it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace mosswick {

// A connect's route as the kernel would pick it for this process: the user
// id, protocol and destination port go along, so that policy routing by user
// or port (which VPN clients set up) answers as it would for the probe.
struct RouteQuery {
    quint32 destination = 0; // host order
    quint16 port = 443;      // TCP
    quint32 uid = 0;
};

struct Route {
    int interfaceIndex = 0;
    std::optional<quint32> gateway; // host order; none for a direct route
    bool local = false;             // delivered to this machine itself
};

struct Link {
    QString name;
    int type = 0; // ARPHRD_*
    bool hasHardwareAddress = false;
};

class RouteTable
{
public:
    RouteTable();
    ~RouteTable();
    RouteTable(const RouteTable &) = delete;
    RouteTable &operator=(const RouteTable &) = delete;

    // Empty when the socket is open; why not otherwise.
    QString openError() const { return m_openError; }

    // None with *unreachable set when the kernel has no route for it; none
    // with *error set when it refused the question.
    std::optional<Route> lookup(const RouteQuery &query, bool *unreachable, QString *error);
    std::optional<Link> link(int interfaceIndex, QString *error);
    // The main table's IPv4 default route of the lowest metric; none when
    // there is none (or on an error, which *error then names).
    std::optional<Route> defaultRoute(QString *error);
    // The neighbour's hardware address on that interface; empty when it is
    // not resolved.
    QByteArray neighbourHardware(int interfaceIndex, quint32 address, QString *error);

private:
    bool send(void *request, quint32 length, QString *error);
    // Reads the answers to the request just sent, each handed to `take`, up
    // to the end of a dump or the single answer. A kernel error is returned
    // as a negative errno in *kernelError.
    template <typename Take>
    bool receive(Take take, int *kernelError, QString *error);

    int m_fd = -1;
    quint32 m_sequence = 0;
    QString m_openError;
};

} // namespace mosswick
