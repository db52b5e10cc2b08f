/*
 * Checks a --ca path in order (it exists, is no directory, can be read, is not blank, and
 * addTrustedRoots adds at least one root from it) and returns the first failure as a message
 * naming the option, or an empty string once the roots are in.
 */
#include "ca_roots.h"

#include "input_file.h"
#include "user_text.h"

#include "engine/tls_context.h"

#include <QFileInfo>

namespace mosswick::cli {

QString addCaFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("--ca file ") + quoted(path) + QStringLiteral(" does not exist");
    if (info.isDir())
        return QStringLiteral("--ca ") + quoted(path) + QStringLiteral(" is a directory, not a PEM file");
    QString error;
    const std::optional<QByteArray> pem = readInput(path, &error);
    if (!pem)
        return QStringLiteral("--ca: ") + error;
    // Whitespace alone counts as empty, so such a file gets this message rather than the
    // no-certificate one.
    if (pem->trimmed().isEmpty())
        return QStringLiteral("--ca file ") + quoted(path) + QStringLiteral(" is empty");
    if (addTrustedRoots(*pem, CertificateEncoding::pem) == 0)
        return QStringLiteral("--ca file ") + quoted(path)
               + QStringLiteral(" holds no PEM certificate (-----BEGIN CERTIFICATE-----)");
    return {};
}

} // namespace mosswick::cli
