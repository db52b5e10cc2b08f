#pragma once

// The preferences file: one JSON object whose member order is kept. Never
// fails: a bad file reads as empty, a failed write is dropped.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace mosswick {

using Json = nlohmann::ordered_json;
using PrefEntries = std::vector<std::pair<std::string, Json>>;

inline constexpr const char kPrefsFileName[] = "quorvel_scanner_prefs.json";

// Containers nested deeper than this (the outer object counts as one) make a
// file unreadable: copying or writing such a document recurses once per level
// and would overflow the stack.
inline constexpr int kMaxPrefsDepth = 512;

// A file larger than this reads as broken, and a write that would make one is
// dropped. The program's own file is under 1 KiB; this leaves room for a
// thousand times that of hand-written members while every setting change,
// which reads and rewrites the whole file on the window's thread, stays a
// matter of milliseconds.
inline constexpr qint64 kMaxPrefsBytes = 1 << 20;

class PrefsStore
{
public:
    explicit PrefsStore(QString filePath);

    // The store for the preferences file in the folder of `executablePath`.
    static PrefsStore beside(const QString &executablePath);

    // The store a running program uses: beside the executable while that
    // folder can be written, so a portable copy keeps its settings next to it;
    // otherwise the same file in the user's configuration folder. A program
    // installed under /usr or /opt (or /bin, /sbin) always uses the
    // configuration folder: the package manager owns those folders, even when
    // root could write there. Needs the application name set.
    static PrefsStore locate(const QString &executablePath);

    const QString &filePath() const { return m_filePath; }

    // The file's object, or an empty object for a missing, broken, too large
    // or too deeply nested file, or one that is not a regular file. Linear in
    // the file's size.
    Json read() const;

    // Sets the given keys (in order, existing keys keep their place) and
    // rewrites the file atomically, readable by its owner only. Creates the
    // file's folder when it is missing. A symbolic link at the file's place is
    // replaced by the file itself; whatever it pointed to is left alone.
    void merge(const PrefEntries &entries) const;

    // The object of a JSON text, or an empty object when the text is broken,
    // nested too deeply or not an object. Linear in the text's size, with no
    // size limit of its own: read() applies that.
    static Json decode(const QByteArray &text);

    // The exact text written: two-space indent, no trailing line break.
    static std::string encode(const Json &object);

private:
    QString m_filePath;
};

} // namespace mosswick
