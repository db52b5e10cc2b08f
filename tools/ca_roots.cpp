#include "ca_roots.h"

#include "engine/vless_scanner.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

namespace mosswick::cli {

QString addCaFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("--ca file '%1' does not exist").arg(path);
    if (info.isDir())
        return QStringLiteral("--ca '%1' is a directory, not a PEM file").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("--ca file '%1' cannot be read: %2").arg(path, file.errorString());
    const QByteArray pem = file.readAll();
    if (pem.trimmed().isEmpty())
        return QStringLiteral("--ca file '%1' is empty").arg(path);
    const QList<QSslCertificate> roots = QSslCertificate::fromData(pem, QSsl::Pem);
    if (roots.isEmpty())
        return QStringLiteral("--ca file '%1' holds no PEM certificate (-----BEGIN CERTIFICATE-----)").arg(path);
    addTrustedRoots(roots);
    return {};
}

} // namespace mosswick::cli
