#pragma once

// Small helpers for history tests: runs written as short strings, the bytes
// of a history file with its WAL and shared-memory files, and a folder
// nobody may write to (root included).

#include "history/scan_record.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace mosswick::testing {

// "3:+40 4:- 9:+55": address 127.0.0.3 clean in 40 ms, .4 refused, .9 clean.
inline QList<history::Outcome> outcomes(const QString &pattern)
{
    QList<history::Outcome> list;
    for (const QString &item : pattern.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        history::Outcome o;
        o.ip = QStringLiteral("127.0.0.") + parts[0];
        o.clean = parts[1].startsWith(u'+');
        o.delayMs = o.clean ? parts[1].mid(1).toInt() : 0;
        o.failure = o.clean ? ProbeFailure::none : ProbeFailure::refused;
        list << o;
    }
    return list;
}

inline history::ScanRecord run(const history::ServerKey &server, const QDateTime &at, const QString &pattern,
                               history::RunKind kind = history::RunKind::scan)
{
    history::ScanRecord r;
    r.server = server;
    r.kind = kind;
    r.startedAt = at;
    r.finishedAt = at.addSecs(3);
    r.ranges = {QStringLiteral("127.0.0")};
    r.outcomes = outcomes(pattern);
    return r;
}

// The history file and the -wal / -shm files beside it, whichever exist.
inline QByteArray historyBytes(const QString &path)
{
    QByteArray all;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                  QStringLiteral("-journal")}) {
        QFile f(path + suffix);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// The UUID as text (either case, with or without dashes) and as its 16 bytes.
inline QList<QByteArray> uuidForms(const QString &uuid)
{
    const QByteArray text = uuid.toLatin1();
    QByteArray bare = text;
    bare.replace('-', "");
    return {text, text.toUpper(), bare, bare.toUpper(), QByteArray::fromHex(bare)};
}

// Makes a folder unwritable even for root (chattr +i where chmod is not
// enough) for its lifetime. ok() is false when this machine cannot do it.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(QString dir)
        : m_dir(std::move(dir))
    {
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (writable())
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_dir});
        m_ok = !writable();
    }
    ~UnwritableFolder()
    {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_dir});
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    bool ok() const { return m_ok; }

private:
    bool writable() const
    {
        QFile probe(QDir(m_dir).filePath(QStringLiteral(".probe")));
        const bool opened = probe.open(QIODevice::WriteOnly);
        probe.remove();
        return opened;
    }

    QString m_dir;
    bool m_ok = false;
};

} // namespace mosswick::testing
