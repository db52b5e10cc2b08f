#include "history/network_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace mosswick::history {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kDigestBytes = 16;

QMutex sourceLock;
NetworkFactsSource &source()
{
    static NetworkFactsSource current = readNetworkFacts;
    return current;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The key file as it is, or none when there is none yet.
std::optional<QByteArray> readKey(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        *error = QStringLiteral("cannot read %1: %2").arg(path, systemError());
        return QByteArray();
    }
    QByteArray key(kKeyBytes + 1, Qt::Uninitialized);
    const ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (got != kKeyBytes) {
        *error = QStringLiteral("%1 is not a key of %2 bytes; delete it to make a new one").arg(path).arg(kKeyBytes);
        return QByteArray();
    }
    key.resize(kKeyBytes);
    return key;
}

// Written whole under a temporary name, then linked into place: a reader
// never sees half a key, and of two processes making one at once, one wins
// and both use its key.
bool makeKey(const QString &path, QString *error)
{
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, systemError());
        return false;
    }
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), kKeyBytes / 4);
    const bool written = ::write(fd, key.constData(), key.size()) == kKeyBytes && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && (::link(temporary.constData(), QFile::encodeName(path).constData()) == 0 || errno == EEXIST);
    if (!linked)
        *error = QStringLiteral("cannot create %1: %2").arg(path, systemError());
    ::unlink(temporary.constData());
    return linked;
}

} // namespace

QString networkDigest(const QByteArray &key, const NetworkFacts &facts)
{
    if (key.isEmpty() || !facts.known())
        return {};
    // Length-prefixed, so that no two different sets of facts run together alike.
    QByteArray message;
    for (const QByteArray &part : {facts.interfaceName.toUtf8(), facts.gateway.toLatin1(), facts.gatewayHardware, facts.ssid})
        message += QByteArray::number(part.size()) + ':' + part;
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).left(kDigestBytes).toHex());
}

QString networkKeyPath()
{
    // mosswick-scan runs under its own application name: the window's folder is named here.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("Mosswick/network_key"));
}

QByteArray networkKey(QString *error)
{
    const QString path = networkKeyPath();
    if (auto key = readKey(path, error))
        return *key;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return {};
    }
    if (!makeKey(path, error))
        return {};
    return readKey(path, error).value_or(QByteArray());
}

QString currentNetwork()
{
    NetworkFactsSource read;
    {
        QMutexLocker locked(&sourceLock);
        read = source();
    }
    const NetworkFacts facts = read();
    if (!facts.known())
        return {};
    QString error; // no key: no network, as when it is not known
    return networkDigest(networkKey(&error), facts);
}

NetworkFactsSource setNetworkFactsSource(NetworkFactsSource next)
{
    QMutexLocker locked(&sourceLock);
    return std::exchange(source(), std::move(next));
}

} // namespace mosswick::history
