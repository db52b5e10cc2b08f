#include "renegotiating_edge.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mosswick::lab {

namespace {

const QByteArray kSwitching = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

// Reads until `marker` has come (or the peer stops); false when it never came.
bool readUntil(SSL *ssl, const QByteArray &marker)
{
    QByteArray got;
    char buffer[4096];
    while (!got.contains(marker)) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        got.append(buffer, n);
    }
    return true;
}

} // namespace

RenegotiatingEdge::RenegotiatingEdge(LabCa &ca, const QString &domain)
    : m_leaf(ca.leaf(domain))
{
}

RenegotiatingEdge::~RenegotiatingEdge()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool RenegotiatingEdge::listen(const QHostAddress &address, quint16 port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address.toIPv4Address());
    socklen_t length = sizeof at;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &length) != 0)
        return false;
    m_port = ntohs(at.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void RenegotiatingEdge::serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        timeval limit{5, 0}; // a stuck exchange never holds the thread for long
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        play(fd);
        ::close(fd);
    }
}

void RenegotiatingEdge::play(int fd)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    // Renegotiation is TLS 1.2's; TLS 1.3 has none.
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    SSL *ssl = nullptr;
    if (SSL_CTX_use_certificate_chain_file(ctx, m_leaf.certificate.toLocal8Bit().constData()) == 1
        && SSL_CTX_use_PrivateKey_file(ctx, m_leaf.key.toLocal8Bit().constData(), SSL_FILETYPE_PEM) == 1
        && (ssl = SSL_new(ctx)) && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1 && readUntil(ssl, "\r\n\r\n")
        && SSL_write(ssl, kSwitching.constData(), int(kSwitching.size())) > 0) {
        char frame[1024];
        if (SSL_read(ssl, frame, sizeof frame) > 0) {
            // A certificate the client can't give: the renegotiation fails on
            // the server's side, which says so with a fatal alert.
            SSL_set_verify(ssl, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
            if (SSL_renegotiate(ssl) == 1 && SSL_do_handshake(ssl) == 1) {
                ++m_renegotiations;
                while (SSL_read(ssl, frame, sizeof frame) > 0) {
                }
            }
        }
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
}

} // namespace mosswick::lab
