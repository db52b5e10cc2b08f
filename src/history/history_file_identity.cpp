#include "history/history_file_identity.h"

#include "history/sqlite_db.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace mosswick::history {

namespace {

// The fixed 100-byte header every SQLite database starts with.
constexpr int kHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";
constexpr int kWriteVersionAt = 18; // 2 when the file is in WAL mode
constexpr int kApplicationIdAt = 68;
// The one format an unstamped history can have: ours before the id existed.
constexpr qint64 kUnstampedVersion = 1;

bool isSymlink(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

FileIdentity foreign(const QString &reason)
{
    return {FileOwner::foreign, reason};
}

// An id-0 file is an older history of ours only with our tables and format.
// It is read without writing anything: a WAL file with no log beside it is
// read as it is on disk (a read-only connection would leave an empty log and
// shared-memory file behind); one with a log is in use, and read through it.
FileIdentity identifyUnstamped(const QString &path)
{
    const SqliteDb::Mode mode = QFileInfo::exists(path + QStringLiteral("-wal")) ? SqliteDb::Mode::readOnly
                                                                                 : SqliteDb::Mode::readImmutable;
    SqliteDb db;
    if (!db.open(path, std::chrono::milliseconds(2000), mode))
        return foreign(db.lastError());
    const auto id = db.queryNumber("PRAGMA application_id");
    const auto version = db.queryNumber("PRAGMA user_version");
    if (!id || !version)
        return foreign(db.lastError());
    if (*id == kHistoryApplicationId)
        return {FileOwner::ours, {}}; // stamped in a log not yet folded back
    const auto hasMeta = db.queryNumber("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'meta'");
    if (*id != 0 || *version != kUnstampedVersion || hasMeta.value_or(0) == 0)
        return foreign(QStringLiteral("another program's database, not a Mosswick history"));
    const auto salted = db.queryNumber("SELECT count(*) FROM meta WHERE key = 'uuid_salt'");
    if (salted.value_or(0) == 0)
        return foreign(QStringLiteral("another program's database, not a Mosswick history"));
    return {FileOwner::unstamped, {}};
}

} // namespace

FileIdentity identifyHistoryFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {FileOwner::none, {}};
        return foreign(errno == ELOOP ? QStringLiteral("is a symbolic link") : QString::fromLocal8Bit(std::strerror(errno)));
    }
    std::array<unsigned char, kHeaderBytes> header{};
    ssize_t got = 0;
    while (got < kHeaderBytes) {
        const ssize_t n = ::read(fd, header.data() + got, size_t(kHeaderBytes - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got == 0)
        return {FileOwner::none, {}}; // created empty, as this program does before SQLite fills it
    if (got < kHeaderBytes || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return foreign(QStringLiteral("file is not a database"));
    const qint32 id = qint32(quint32(header[kApplicationIdAt]) << 24 | quint32(header[kApplicationIdAt + 1]) << 16
                             | quint32(header[kApplicationIdAt + 2]) << 8 | quint32(header[kApplicationIdAt + 3]));
    if (id == kHistoryApplicationId)
        return {FileOwner::ours, {}};
    if (id != 0)
        return foreign(QStringLiteral("another program's database (application id %1), not a Mosswick history").arg(id));
    // Every history of ours was switched to WAL before its first table.
    if (header[kWriteVersionAt] != 2)
        return foreign(QStringLiteral("another program's database, not a Mosswick history"));
    return identifyUnstamped(path);
}

QString symlinkProblem(const QString &path)
{
    if (isSymlink(path))
        return QStringLiteral("is a symbolic link; the history is never written through one "
                              "(point MOSSWICK_HISTORY at the file itself)");
    const QString folder = QFileInfo(path).absolutePath();
    if (isSymlink(folder))
        return QStringLiteral("its folder %1 is a symbolic link; the history is never written through one").arg(folder);
    return {};
}

} // namespace mosswick::history
