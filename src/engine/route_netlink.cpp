#include "engine/route_netlink.h"

#include <linux/if_arp.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace mosswick {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

template <typename Header>
struct Request {
    nlmsghdr message;
    Header header;
    std::array<char, 128> attributes;
};

template <typename Header>
Request<Header> request(quint16 type, quint16 flags)
{
    Request<Header> r{};
    r.message.nlmsg_len = NLMSG_LENGTH(sizeof(Header));
    r.message.nlmsg_type = type;
    r.message.nlmsg_flags = NLM_F_REQUEST | flags;
    return r;
}

template <typename Header>
void addAttribute(Request<Header> &r, quint16 type, const void *data, quint16 size)
{
    auto *attribute = reinterpret_cast<rtattr *>(reinterpret_cast<char *>(&r) + NLMSG_ALIGN(r.message.nlmsg_len));
    attribute->rta_type = type;
    attribute->rta_len = RTA_LENGTH(size);
    std::memcpy(RTA_DATA(attribute), data, size);
    r.message.nlmsg_len = NLMSG_ALIGN(r.message.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
}

// Reads a fixed-size attribute; false when it is shorter.
template <typename T>
bool read(const rtattr *attribute, T *out)
{
    if (RTA_PAYLOAD(attribute) < sizeof(T))
        return false;
    std::memcpy(out, RTA_DATA(attribute), sizeof(T));
    return true;
}

// Calls `each(attribute)` for every attribute after the fixed header.
template <typename Header, typename Each>
void forAttributes(const nlmsghdr *message, Each each)
{
    const auto *attribute = reinterpret_cast<const rtattr *>(reinterpret_cast<const char *>(NLMSG_DATA(message))
                                                              + NLMSG_ALIGN(sizeof(Header)));
    int left = int(message->nlmsg_len) - int(NLMSG_LENGTH(sizeof(Header)));
    for (; left > 0 && RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left))
        each(attribute);
}

// The route an RTM_NEWROUTE answer describes, with its table and metric.
struct RouteEntry {
    Route route;
    rtmsg header{};
    quint32 table = 0;
    quint32 metric = 0;
};

RouteEntry routeOf(const nlmsghdr *message)
{
    RouteEntry e;
    std::memcpy(&e.header, NLMSG_DATA(message), sizeof e.header);
    e.table = e.header.rtm_table;
    e.route.local = e.header.rtm_type == RTN_LOCAL;
    forAttributes<rtmsg>(message, [&](const rtattr *a) {
        quint32 value = 0;
        if (a->rta_type == RTA_OIF && read(a, &value))
            e.route.interfaceIndex = int(value);
        else if (a->rta_type == RTA_GATEWAY && read(a, &value))
            e.route.gateway = ntohl(value);
        else if (a->rta_type == RTA_TABLE && read(a, &value))
            e.table = value;
        else if (a->rta_type == RTA_PRIORITY && read(a, &value))
            e.metric = value;
    });
    return e;
}

} // namespace

RouteTable::RouteTable()
    : m_fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE))
{
    if (m_fd < 0) {
        m_openError = QStringLiteral("cannot ask the kernel for routes: ") + systemError(errno);
        return;
    }
    // The kernel answers at once; a limit keeps a wedged one from hanging us.
    const timeval limit{2, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

RouteTable::~RouteTable()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RouteTable::send(void *request, quint32 length, QString *error)
{
    if (m_fd < 0) {
        *error = m_openError;
        return false;
    }
    auto *message = static_cast<nlmsghdr *>(request);
    message->nlmsg_seq = ++m_sequence;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(m_fd, request, length, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel) < 0) {
        *error = QStringLiteral("cannot ask the kernel for routes: ") + systemError(errno);
        return false;
    }
    return true;
}

template <typename Take>
bool RouteTable::receive(Take take, int *kernelError, QString *error)
{
    *kernelError = 0;
    alignas(nlmsghdr) std::array<char, 32768> buffer;
    while (true) {
        const ssize_t got = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *error = QStringLiteral("no answer from the kernel about routes: ") + systemError(errno);
            return false;
        }
        int left = int(got);
        for (auto *message = reinterpret_cast<nlmsghdr *>(buffer.data()); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_seq != m_sequence)
                continue; // a late answer to an earlier question
            if (message->nlmsg_type == NLMSG_DONE)
                return true;
            if (message->nlmsg_type == NLMSG_ERROR) {
                const auto *e = static_cast<const nlmsgerr *>(NLMSG_DATA(message));
                *kernelError = e->error;
                return true; // 0 is the acknowledgement
            }
            take(message);
            if (!(message->nlmsg_flags & NLM_F_MULTI))
                return true;
        }
    }
}

std::optional<Route> RouteTable::lookup(const RouteQuery &query, bool *unreachable, QString *error)
{
    *unreachable = false;
    auto r = request<rtmsg>(RTM_GETROUTE, 0);
    r.header.rtm_family = AF_INET;
    r.header.rtm_dst_len = 32;
    const quint32 destination = htonl(query.destination);
    const quint8 protocol = IPPROTO_TCP;
    const quint16 port = htons(query.port);
    addAttribute(r, RTA_DST, &destination, sizeof destination);
    addAttribute(r, RTA_UID, &query.uid, sizeof query.uid);
    addAttribute(r, RTA_IP_PROTO, &protocol, sizeof protocol);
    addAttribute(r, RTA_DPORT, &port, sizeof port);
    if (!send(&r, r.message.nlmsg_len, error))
        return std::nullopt;
    std::optional<Route> found;
    int kernelError = 0;
    const auto take = [&](const nlmsghdr *m) {
        if (m->nlmsg_type == RTM_NEWROUTE)
            found = routeOf(m).route;
    };
    if (!receive(take, &kernelError, error))
        return std::nullopt;
    if (kernelError == -ENETUNREACH || kernelError == -EHOSTUNREACH) {
        *unreachable = true;
        return std::nullopt;
    }
    if (kernelError != 0 || !found) {
        *error = QStringLiteral("the kernel refused the route lookup: ")
                 + (kernelError != 0 ? systemError(-kernelError) : QStringLiteral("no answer"));
        return std::nullopt;
    }
    return found;
}

std::optional<Link> RouteTable::link(int interfaceIndex, QString *error)
{
    auto r = request<ifinfomsg>(RTM_GETLINK, 0);
    r.header.ifi_family = AF_UNSPEC;
    r.header.ifi_index = interfaceIndex;
    if (!send(&r, r.message.nlmsg_len, error))
        return std::nullopt;
    std::optional<Link> found;
    int kernelError = 0;
    const auto take = [&](const nlmsghdr *m) {
        if (m->nlmsg_type != RTM_NEWLINK)
            return;
        Link l;
        ifinfomsg header{};
        std::memcpy(&header, NLMSG_DATA(m), sizeof header);
        l.type = header.ifi_type;
        forAttributes<ifinfomsg>(m, [&](const rtattr *a) {
            if (a->rta_type == IFLA_IFNAME)
                l.name = QString::fromUtf8(static_cast<const char *>(RTA_DATA(a)),
                                           qstrnlen(static_cast<const char *>(RTA_DATA(a)), RTA_PAYLOAD(a)));
            else if (a->rta_type == IFLA_ADDRESS && RTA_PAYLOAD(a) > 0)
                l.hasHardwareAddress = true;
        });
        found = l;
    };
    if (!receive(take, &kernelError, error))
        return std::nullopt;
    if (kernelError != 0 || !found) {
        *error = QStringLiteral("the kernel refused to name interface %1: %2")
                     .arg(interfaceIndex)
                     .arg(kernelError != 0 ? systemError(-kernelError) : QStringLiteral("no answer"));
        return std::nullopt;
    }
    return found;
}

std::optional<Route> RouteTable::defaultRoute(QString *error)
{
    auto r = request<rtmsg>(RTM_GETROUTE, NLM_F_DUMP);
    r.header.rtm_family = AF_INET;
    if (!send(&r, r.message.nlmsg_len, error))
        return std::nullopt;
    std::optional<RouteEntry> best;
    int kernelError = 0;
    const auto take = [&](const nlmsghdr *m) {
        if (m->nlmsg_type != RTM_NEWROUTE)
            return;
        const RouteEntry e = routeOf(m);
        if (e.header.rtm_dst_len != 0 || e.header.rtm_type != RTN_UNICAST || e.table != RT_TABLE_MAIN)
            return;
        if (!best || e.metric < best->metric)
            best = e;
    };
    if (!receive(take, &kernelError, error))
        return std::nullopt;
    if (kernelError != 0) {
        *error = QStringLiteral("the kernel refused to list routes: ") + systemError(-kernelError);
        return std::nullopt;
    }
    return best ? std::optional<Route>(best->route) : std::nullopt;
}

QByteArray RouteTable::neighbourHardware(int interfaceIndex, quint32 address, QString *error)
{
    auto r = request<ndmsg>(RTM_GETNEIGH, NLM_F_DUMP);
    r.header.ndm_family = AF_INET;
    if (!send(&r, r.message.nlmsg_len, error))
        return {};
    QByteArray found;
    int kernelError = 0;
    const auto take = [&](const nlmsghdr *m) {
        if (m->nlmsg_type != RTM_NEWNEIGH)
            return;
        ndmsg header{};
        std::memcpy(&header, NLMSG_DATA(m), sizeof header);
        if (header.ndm_ifindex != interfaceIndex || (header.ndm_state & (NUD_FAILED | NUD_INCOMPLETE | NUD_NOARP)))
            return;
        quint32 destination = 0;
        QByteArray hardware;
        forAttributes<ndmsg>(m, [&](const rtattr *a) {
            if (a->rta_type == NDA_DST)
                read(a, &destination);
            else if (a->rta_type == NDA_LLADDR)
                hardware = QByteArray(static_cast<const char *>(RTA_DATA(a)), int(RTA_PAYLOAD(a)));
        });
        if (ntohl(destination) == address && !hardware.isEmpty())
            found = hardware;
    };
    if (!receive(take, &kernelError, error))
        return {};
    if (kernelError != 0) {
        *error = QStringLiteral("the kernel refused to list neighbours: ") + systemError(-kernelError);
        return {};
    }
    return found;
}

} // namespace mosswick
