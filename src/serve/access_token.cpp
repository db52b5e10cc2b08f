/*
 * Keeps the serve token in a file. loadOrCreateToken reuses a well-formed token found at the path,
 * tightening its permissions. Otherwise it makes a new token with newToken and writes it through a
 * temporary file that is then renamed over the path. sameToken compares a presented token in
 * constant time.
 */
#include "serve/access_token.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mosswick::serve {

namespace {

constexpr int kTokenBytes = 16;
// Base64 of 16 bytes is 4 × ceil(16 / 3) = 24 characters; dropping the two '=' of padding leaves
// 22.
constexpr int kTokenChars = 22; // base64url of 16 bytes, unpadded

bool isToken(const QByteArray &text)
{
    // Any other content at the path, such as a hand-edited value, fails this check and is replaced
    // by a new token.
    if (text.size() != kTokenChars)
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

bool writeToken(const QString &path, const QByteArray &token, QString *error)
{
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
    ::unlink(temporary.constData());
    // O_EXCL with O_NOFOLLOW refuses any file or link already in its place. The mode is 0600 from
    // creation onwards.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(::strerror(errno)));
        return false;
    }
    const QByteArray line = token + '\n';
    // A short write counts as failure. The fsync comes before the rename so that the renamed file
    // already holds the token.
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(::strerror(errno)));
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace

QString defaultTokenPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Mosswick/serve-token");
}

QByteArray newToken()
{
    unsigned char bytes[kTokenBytes];
    // The program stops rather than make a token from unset bytes.
    if (RAND_bytes(bytes, kTokenBytes) != 1)
        qFatal("no random bytes for the subscription token");
    return QByteArray(reinterpret_cast<const char *>(bytes), kTokenBytes)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> loadOrCreateToken(const QString &path, bool renew, QString *error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot make the folder %1").arg(info.absolutePath());
        return std::nullopt;
    }
    if (info.isSymLink()) {
        *error = QStringLiteral("%1 is a symbolic link: remove it, a new token is then made").arg(path);
        return std::nullopt;
    }
    if (!renew) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // At most 64 bytes are read; once trimmed, they must be exactly the 22 token
            // characters.
            const QByteArray kept = file.read(64).trimmed();
            if (isToken(kept)) {
                // Only the group and other bits matter. The file is changed to 0600 in place, and
                // the token is returned whether or not chmod succeeds.
                if (file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
                    ::chmod(QFile::encodeName(path).constData(), 0600);
                return kept;
            }
        }
    }
    const QByteArray token = newToken();
    if (!writeToken(path, token, error))
        return std::nullopt;
    return token;
}

bool sameToken(QByteArrayView a, QByteArrayView b)
{
    // The length is no secret (always 22); the bytes are.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace mosswick::serve
