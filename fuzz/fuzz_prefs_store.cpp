// Arbitrary bytes as the preferences file: read, merge, read again. Reading
// never fails and always gives an object, the same one nlohmann's own parser
// builds (members in order, a repeated key in its first place with its last
// value); a merge writes exactly the file it should (every other member of a
// readable file kept, in place) and writing the same keys again changes
// nothing.

#include "app/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace mosswick;

namespace {

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "fuzz_prefs_store: %s\n  %s\n", what, detail.c_str());
    std::abort();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Levels of containers, the outer one counting as one.
int depthOf(const Json &value)
{
    int deepest = 0;
    if (value.is_structured())
        for (const Json &child : value)
            deepest = std::max(deepest, depthOf(child));
    return value.is_structured() ? deepest + 1 : 0;
}

const PrefEntries kWrite{{"fps_limit", 30}, {"domain", "cdn.example"}, {"fx_blobs", false}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Memory-backed when /dev/shm exists: every run writes the file twice.
    static const QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/mosswick-fuzz-XXXXXX")
                                                             : QDir::tempPath() + QStringLiteral("/mosswick-fuzz-XXXXXX"));
    const PrefsStore store(dir.filePath(QStringLiteral("prefs.json")));
    {
        QFile file(store.filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the input file", store.filePath().toStdString());
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    const Json before = store.read();
    if (!before.is_object())
        fail("read() gave something other than an object", before.dump());
    if (size <= 65536) { // deeper texts would overflow the stack of the reference's recursion
        const Json reference = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
        const bool readable = reference.is_object() && depthOf(reference) <= kMaxPrefsDepth;
        if (before.dump() != (readable ? reference : Json::object()).dump())
            fail("read() differs from nlohmann's parser", before.dump());
    }

    Json expected = before;
    for (const auto &[key, value] : kWrite)
        expected[key] = value;

    if (qint64(PrefsStore::encode(expected).size()) > kMaxPrefsBytes)
        return 0; // such a write is dropped
    store.merge(kWrite);
    const QByteArray written = readFile(store.filePath());
    if (written.toStdString() != PrefsStore::encode(expected))
        fail("merge wrote another file than expected", written.left(2000).toStdString());
    const Json after = store.read();
    if (after.dump() != expected.dump())
        fail("the merged file reads back differently", after.dump());

    store.merge(kWrite);
    if (readFile(store.filePath()) != written)
        fail("writing the same keys again changed the file", written.left(2000).toStdString());
    return 0;
}
