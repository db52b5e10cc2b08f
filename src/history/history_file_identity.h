#pragma once

// Whose file sits at the history path, told before SQLite opens it for
// writing: opening another program's database read-write would already change
// it (the WAL switch rewrites its header), so a file that is not ours is
// never opened so.

#include <QString>

namespace mosswick::history {

// PRAGMA application_id of a history file: "MOSS" in ASCII. Fixed for good:
// it is how a file is known to be ours.
constexpr qint32 kHistoryApplicationId = 0x4D4F5353;

enum class FileOwner {
    none,       // no file, or an empty one: ours to create
    ours,       // stamped with our id
    unstamped,  // an older history of ours (id 0, our meta table): stamped on open
    foreign,    // another program's database, a newer history, or no database at all
};

struct FileIdentity {
    FileOwner owner = FileOwner::none;
    QString reason; // for foreign: why the file is left alone
};

// Never follows a symbolic link at `path`, and changes nothing on disk.
FileIdentity identifyHistoryFile(const QString &path);

// Why a history at `path` may not be used because of a symbolic link (the
// file itself, or the folder holding it), or empty. A link further up (a
// linked ~/.local) is the user's own arrangement and fine.
QString symlinkProblem(const QString &path);

} // namespace mosswick::history
