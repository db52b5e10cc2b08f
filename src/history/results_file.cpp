#include "history/results_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mosswick::history {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a path names, through any symbolic links (a link that points
// nowhere yet names the file it would point to), so the link is kept.
QString followLinks(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// Every byte or the errno of the write that failed; a short write is
// followed by another, which then says why the disk took no more.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO; // no progress and no reason: never loop on it
        data += written;
        left -= written;
    }
    return 0;
}

} // namespace

ResultsFile::~ResultsFile()
{
    discard();
}

bool ResultsFile::open(const QString &path, QString *error)
{
    discard();
    m_shownPath = path;
    // Asked of the path as given: the system follows links such as
    // /dev/stdout -> /proc/self/fd/1 -> pipe:[…] that a name can't.
    m_path = QFile::encodeName(path);
    struct stat existing {};
    const bool exists = ::stat(m_path.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        *error = systemError(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        m_fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            *error = systemError(errno);
        return m_fd >= 0;
    }
    m_path = QFile::encodeName(followLinks(path));
    // Beside the file, so the rename stays on one file system. A new file
    // gets the umask's mode, a replaced one keeps its own.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = m_path + ".mosswick-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        *error = systemError(errno);
        m_temporary.clear();
        return false;
    }
    if (exists)
        ::fchmod(m_fd, existing.st_mode & 07777); // best effort: the contents matter more
    return true;
}

bool ResultsFile::commit(const QByteArray &contents, QString *error)
{
    if (m_fd < 0) {
        *error = QStringLiteral("the file is not open");
        return false;
    }
    const bool inPlace = m_temporary.isEmpty();
    int failure = writeAll(m_fd, contents);
    // A disk may take the bytes and fail only when they must reach it.
    if (failure == 0 && !inPlace && ::fsync(m_fd) != 0)
        failure = errno;
    if (::close(m_fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    m_fd = -1;
    if (failure == 0 && !inPlace && ::rename(m_temporary.constData(), m_path.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        *error = systemError(failure);
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

void ResultsFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

} // namespace mosswick::history
