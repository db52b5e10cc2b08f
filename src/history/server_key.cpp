/*
 * Builds a run's ServerKey from a VLESS configuration and normalises what is compared or stored:
 * domains are trimmed and lower-cased, and UUIDs are reduced to a salted, truncated HMAC.
 */
#include "history/server_key.h"

#include <QMessageAuthenticationCode>

namespace mosswick::history {

ServerKey serverKeyOf(const VlessConfig &config)
{
    return {config.domain, config.path, config.port, config.uuid};
}

QString normalisedDomain(const QString &domain)
{
    return domain.trimmed().toLower();
}

QByteArray uuidDigest(const QByteArray &salt, const QString &uuid)
{
    constexpr int kDigestBytes = 16;
    return QMessageAuthenticationCode::hash(uuid.trimmed().toLower().toUtf8(), salt, QCryptographicHash::Sha256)
        .left(kDigestBytes);
}

} // namespace mosswick::history
