#include "engine/tls_context.h"

#include "engine/vless_scanner.h"

#include <QSslSocket>

#include <optional>

namespace mosswick {

namespace {

struct TlsContext {
    QList<QSslCertificate> addedRoots;
    std::optional<QSslConfiguration> configuration;
};

TlsContext &context()
{
    static TlsContext instance;
    return instance;
}

} // namespace

void addTrustedRoots(const QList<QSslCertificate> &roots)
{
    for (const QSslCertificate &root : roots)
        if (!context().addedRoots.contains(root))
            context().addedRoots << root;
    context().configuration.reset(); // rebuilt with the new roots at the next probe
}

const QSslConfiguration &probeTlsConfiguration()
{
    TlsContext &ctx = context();
    if (!ctx.configuration) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() + ctx.addedRoots);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        config.setAllowedNextProtocols({QByteArray(kAlpnProtocol)});
        ctx.configuration = config;
    }
    return *ctx.configuration;
}

} // namespace mosswick
