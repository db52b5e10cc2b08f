#pragma once

// A disk of a few pages that a test can fill: a tmpfs mounted in a mount
// namespace of this process's own, so nothing outside it ever sees the mount
// and it goes when the process ends, however it ends. The namespace is the
// calling thread's (and that of the processes it starts): use it from the
// test's main thread. Without the right to mount (no root), error() says so
// and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace mosswick::testing {

class FullDisk
{
public:
    static constexpr int kPage = 4096;

    explicit FullDisk(int pages = 4)
    {
        static const QString privateMounts = enterOwnMountNamespace();
        if (!privateMounts.isEmpty()) {
            m_error = privateMounts;
            return;
        }
        QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/mosswick-full-XXXXXX";
        if (!::mkdtemp(dir.data())) {
            m_error = failed("mkdtemp");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(pages * kPage) + ",mode=0700";
        if (::mount("tmpfs", dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            m_error = failed("mount tmpfs");
            ::rmdir(dir.constData());
            return;
        }
        m_path = dir;
    }
    ~FullDisk()
    {
        if (m_path.isEmpty())
            return;
        ::umount2(m_path.constData(), MNT_DETACH);
        ::rmdir(m_path.constData());
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    QString error() const { return m_error; }
    QString filePath(const QString &name) const { return QFile::decodeName(m_path) + u'/' + name; }

    // Fills what is left but `freePages` whole pages. False when it can't.
    bool fill(int freePages = 0)
    {
        const QByteArray filler = QFile::encodeName(filePath(QStringLiteral("filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray page(kPage, 'x');
        off_t size = 0;
        while (::write(fd, page.constData(), page.size()) == page.size())
            size += kPage;
        const bool full = errno == ENOSPC && size >= off_t(freePages) * kPage;
        const bool freed = full && ::ftruncate(fd, size - off_t(freePages) * kPage) == 0;
        ::close(fd);
        return freed;
    }

private:
    static QString failed(const char *what) { return QStringLiteral("%1: %2").arg(what, std::strerror(errno)); }

    // Empty once this thread's mounts are its own and private.
    static QString enterOwnMountNamespace()
    {
        if (::unshare(CLONE_NEWNS) != 0)
            return failed("cannot make a mount namespace for a small disk (needs root)");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("cannot make the mounts private");
        return {};
    }

    QByteArray m_path;
    QString m_error;
};

// A memory device of its own in `dir` (/dev/full takes no byte, /dev/null
// takes all), when this process may make one: a fault that put a file in a
// device's place then replaces that node and never the system's.
inline QString ownDevice(const QString &dir, const QString &name)
{
    const QString node = dir + u'/' + name;
    const unsigned minor = name == u"full" ? 7 : 3;
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0
        && QFile(node).open(QIODevice::WriteOnly))
        return node;
    return QStringLiteral("/dev/") + name; // without root, which no file can replace
}

// The -o file of a command that cannot be written: an earlier file on a full
// small disk, or a device that takes no byte. skipReason() is set when no
// small disk can be had.
class UnwritableFile
{
public:
    explicit UnwritableFile(bool onSmallDisk)
    {
        if (!onSmallDisk) {
            m_device = ownDevice(m_deviceDir.path(), QStringLiteral("full"));
            return;
        }
        m_disk.emplace();
        QFile earlier(m_disk->filePath(QStringLiteral("results.csv")));
        if (!m_disk->ok() || !earlier.open(QIODevice::WriteOnly) || earlier.write(kEarlier) != kEarlier.size()
            || !earlier.flush() || !m_disk->fill())
            m_skipReason = m_disk->ok() ? QStringLiteral("cannot fill the small disk") : m_disk->error();
    }

    QString path() const { return m_disk ? m_disk->filePath(QStringLiteral("results.csv")) : m_device; }
    QString skipReason() const { return m_skipReason; }

    // The earlier file holds what it did and nothing was left beside it.
    bool earlierFileKept() const
    {
        if (!m_disk)
            return true;
        QFile f(path());
        const QStringList names = QDir(m_disk->filePath({})).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return f.open(QIODevice::ReadOnly) && f.readAll() == kEarlier
               && names == QStringList{QStringLiteral("filler"), QStringLiteral("results.csv")};
    }

private:
    inline static const QByteArray kEarlier = "ip,delay_ms\n127.0.0.99,1\n";
    std::optional<FullDisk> m_disk;
    QTemporaryDir m_deviceDir;
    QString m_device;
    QString m_skipReason;
};

} // namespace mosswick::testing
