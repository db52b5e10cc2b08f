#include "syn_drop_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mosswick::lab {

namespace {

sockaddr_in socketAddress(const QHostAddress &address, quint16 port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address.toIPv4Address());
    return sa;
}

// True when a non-blocking connect completes within 200 ms.
bool connectsQuickly(int fd, const sockaddr_in &to)
{
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 200) == 1;
}

} // namespace

SynDropListener::SynDropListener(const QHostAddress &address)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa = socketAddress(address, 0);
    socklen_t length = sizeof sa;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0
        || ::listen(m_listener, 0) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&sa), &length) != 0)
        return;
    const quint16 port = ntohs(sa.sin_port);
    // Connect until one attempt hangs: from then on the queue is full. The
    // hanging attempt is kept too, so it cannot complete later and free a slot.
    for (int i = 0; i < 8; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        m_fillers << filler;
        if (!connectsQuickly(filler, sa)) {
            m_port = port;
            return;
        }
    }
}

SynDropListener::~SynDropListener()
{
    for (int fd : std::as_const(m_fillers))
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

} // namespace mosswick::lab
