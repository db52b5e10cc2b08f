#pragma once

// The preferences file: one JSON object whose member order is kept. Never
// fails: a bad file reads as empty, a failed write is dropped.

#include <nlohmann/json.hpp>

#include <QString>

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

class PrefsStore
{
public:
    explicit PrefsStore(QString filePath);

    // The store for the preferences file in the folder of `executablePath`.
    static PrefsStore beside(const QString &executablePath);

    // The store a running program uses: beside the executable while that
    // folder can be written, so a portable copy keeps its settings next to it;
    // otherwise (an installed copy) the same file in the user's configuration
    // folder. Needs the application name set.
    static PrefsStore locate(const QString &executablePath);

    const QString &filePath() const { return m_filePath; }

    // The file's object, or an empty object for a missing, broken or too
    // deeply nested file.
    Json read() const;

    // Sets the given keys (in order, existing keys keep their place) and
    // rewrites the file atomically, readable by its owner only. Creates the
    // file's folder when it is missing.
    void merge(const PrefEntries &entries) const;

    // The exact text written: two-space indent, no trailing line break.
    static std::string encode(const Json &object);

private:
    QString m_filePath;
};

} // namespace mosswick
