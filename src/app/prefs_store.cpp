#include "app/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace mosswick {

PrefsStore::PrefsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

PrefsStore PrefsStore::beside(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    const QString resolved = exe.canonicalFilePath();
    const QString folder = QFileInfo(resolved.isEmpty() ? exe.absoluteFilePath() : resolved).absolutePath();
    return PrefsStore(QDir(folder).filePath(QString::fromLatin1(kPrefsFileName)));
}

PrefsStore PrefsStore::locate(const QString &executablePath)
{
    PrefsStore nextToProgram = beside(executablePath);
    // The save writes a temporary file into the folder, so the folder itself
    // must be writable, not just an existing file.
    if (QFileInfo(QFileInfo(nextToProgram.filePath()).absolutePath()).isWritable())
        return nextToProgram;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.isEmpty())
        return nextToProgram;
    return PrefsStore(QDir(config).filePath(QString::fromLatin1(kPrefsFileName)));
}

Json PrefsStore::read() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    const QByteArray bytes = file.readAll();
    // The parser rejects invalid UTF-8 along with broken JSON. Containers
    // past the depth limit are never built; seeing one discards the file.
    bool tooDeep = false;
    const auto depthGuard = [&tooDeep](int depth, Json::parse_event_t event, Json &) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxPrefsDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json value = Json::parse(bytes.begin(), bytes.end(), depthGuard, /*allow_exceptions=*/false);
    if (tooDeep || value.is_discarded() || !value.is_object())
        return Json::object();
    return value;
}

std::string PrefsStore::encode(const Json &object)
{
    return object.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

void PrefsStore::merge(const PrefEntries &entries) const
{
    Json object = read();
    for (const auto &[key, value] : entries)
        object[key] = value;
    const std::string text = encode(object);

    // Write beside the old file and rename over it, so a crash or a full disk
    // never leaves a truncated file. The file holds the user's UUID: owner only.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    // Unbuffered, so a failed write shows at write(); Qt 6.4's commit() can
    // miss an error that only surfaces while flushing its buffer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

} // namespace mosswick
