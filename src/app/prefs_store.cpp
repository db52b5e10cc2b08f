#include "app/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>

namespace mosswick {

namespace {

// Builds the document from parse events in time linear in its size.
// nlohmann's own builder adds each member with ordered_map's operator[],
// which compares the new key with every member before it: quadratic in the
// members of one object (80,000 members took seconds). Here each open object
// keeps an index of its keys, and a new member is appended to the map's
// vector directly. A repeated key keeps its first place and takes the last
// value, as nlohmann's builder does.
class LinearBuilder : public nlohmann::json_sax<Json>
{
public:
    explicit LinearBuilder(Json &root)
        : m_root(root)
    {
    }

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return add(Json(value)); }
    bool string(string_t &value) override { return add(Json(std::move(value))); }
    bool binary(binary_t &) override { return false; } // JSON text has none
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

    bool key(string_t &name) override
    {
        Open &object = m_open.back();
        auto &members = static_cast<Json::object_t::Container &>(object.value->get_ref<Json::object_t &>());
        const auto [known, added] = object.keys.try_emplace(name, members.size());
        if (added)
            members.emplace_back(std::move(name), nullptr);
        object.slot = known->second;
        return true;
    }

private:
    struct Open {
        Json *value; // stays put: only the innermost open container grows
        std::unordered_map<std::string, std::size_t> keys;
        std::size_t slot = 0; // the member the next value goes to
    };

    Json *place(Json &&value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Open &parent = m_open.back();
        if (parent.value->is_array()) {
            auto &items = parent.value->get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        auto &members = static_cast<Json::object_t::Container &>(parent.value->get_ref<Json::object_t &>());
        members[parent.slot].second = std::move(value);
        return &members[parent.slot].second;
    }

    bool add(Json &&value)
    {
        place(std::move(value));
        return true;
    }

    // Containers past the depth limit are never built: the parse stops.
    bool open(Json &&container)
    {
        if (m_open.size() >= std::size_t(kMaxPrefsDepth))
            return false;
        m_open.push_back({place(std::move(container)), {}, 0});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    Json &m_root;
    std::vector<Open> m_open;
};

// The bytes of a regular file of at most kMaxPrefsBytes. A FIFO or a device
// (a link to /dev/zero, say) would block or never end, so it is no file here.
std::optional<QByteArray> readSmallFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxPrefsBytes) {
        // Read to the end, not to the size seen: the file may grow meanwhile.
        QByteArray buffer(qint64(st.st_size) + 1, Qt::Uninitialized);
        qint64 total = 0;
        ssize_t count = 0;
        while (total <= kMaxPrefsBytes) {
            if (total == buffer.size())
                buffer.resize(std::min(2 * buffer.size(), kMaxPrefsBytes + 1));
            count = ::read(fd, buffer.data() + total, size_t(buffer.size() - total));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            total += count;
        }
        if (count == 0 && total <= kMaxPrefsBytes) {
            buffer.truncate(total);
            bytes = std::move(buffer);
        }
    }
    ::close(fd);
    return bytes;
}

// Folders the package manager fills: a settings file there would outlive the
// package and, written by root, sit among the system's programs.
bool isSystemFolder(const QString &folder)
{
    for (const char *root : {"/usr", "/opt", "/bin", "/sbin"}) {
        const QLatin1String prefix(root);
        if (folder == prefix || folder.startsWith(prefix + u'/'))
            return true;
    }
    return false;
}

} // namespace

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
    const QString folder = QFileInfo(nextToProgram.filePath()).absolutePath();
    const bool system = isSystemFolder(folder);
    // The save writes a temporary file into the folder, so the folder itself
    // must be writable, not just an existing file.
    if (!system && QFileInfo(folder).isWritable())
        return nextToProgram;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.isEmpty())
        return system ? PrefsStore(QString()) : nextToProgram; // no file rather than one among the system's
    return PrefsStore(QDir(config).filePath(QString::fromLatin1(kPrefsFileName)));
}

Json PrefsStore::read() const
{
    const std::optional<QByteArray> bytes = readSmallFile(m_filePath);
    return bytes ? decode(*bytes) : Json::object();
}

Json PrefsStore::decode(const QByteArray &text)
{
    // The parser rejects invalid UTF-8 along with broken JSON.
    Json value;
    LinearBuilder builder(value);
    if (!Json::sax_parse(text.cbegin(), text.cend(), &builder) || !value.is_object())
        return Json::object();
    return value;
}

std::string PrefsStore::encode(const Json &object)
{
    return object.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

void PrefsStore::merge(const PrefEntries &entries) const
{
    if (m_filePath.isEmpty())
        return;
    Json object = read();
    for (const auto &[key, value] : entries)
        object[key] = value;
    const std::string text = encode(object);
    if (qint64(text.size()) > kMaxPrefsBytes)
        return; // it would read back as broken: keep the old file

    // Written beside the old file and renamed over it, so a crash or a full
    // disk never leaves a truncated file. rename() replaces a symbolic link at
    // the path rather than following it: the file never lands wherever a link
    // points (another file of the user's, or a new one in a folder someone
    // else chose). The file holds the user's UUID: owner only, as
    // QTemporaryFile creates it.
    const QFileInfo target(m_filePath);
    QDir().mkpath(target.absolutePath());
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return;
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()
        || ::fsync(file.handle()) != 0)
        return; // the temporary file goes with `file`
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_filePath).constData()) != 0)
        return;
    file.setAutoRemove(false); // it is the preferences file now
}

} // namespace mosswick
