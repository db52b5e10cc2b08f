#include "app/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

using namespace mosswick;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

PrefEntries parseKeys()
{
    return {{"domain", "cdn.example"}, {"uuid", "0b7c-id"}, {"path", "/ws"},
            {"subnet", "69.46.46."},   {"port", 8443},      {"name", "Caf\xc3\xa9"}};
}

} // namespace

class TestPrefsStore : public QObject
{
    Q_OBJECT

private slots:
    void besideExecutable()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath("bin/mosswick");
        QDir().mkpath(dir.filePath("bin"));
        writeAll(exe, "x");
        // A symlink to the executable resolves to the real folder.
        QVERIFY(QFile::link(exe, dir.filePath("link")));
        const PrefsStore store = PrefsStore::beside(dir.filePath("link"));
        QCOMPARE(QFileInfo(store.filePath()).fileName(), QStringLiteral("quorvel_scanner_prefs.json"));
        QCOMPARE(QFileInfo(store.filePath()).absolutePath(), QFileInfo(exe).canonicalPath());
        QVERIFY(!store.filePath().contains(u'\\'));
    }

    void readLoading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected"); // compact dump of what read() gives
        QTest::newRow("object") << QByteArray(R"({"b":1,"a":443.0,"c":"x"})")
                                << QByteArray(R"({"b":1,"a":443.0,"c":"x"})");
        QTest::newRow("array") << QByteArray("[1,2]") << QByteArray("{}");
        QTest::newRow("number") << QByteArray("42") << QByteArray("{}");
        QTest::newRow("null") << QByteArray("null") << QByteArray("{}");
        QTest::newRow("broken json") << QByteArray(R"({"a":)") << QByteArray("{}");
        QTest::newRow("invalid utf-8") << QByteArray("{\"a\":\"\xff\"}") << QByteArray("{}");
        QTest::newRow("empty file") << QByteArray("") << QByteArray("{}");
    }
    void readLoading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        writeAll(store.filePath(), content);
        QCOMPARE(QByteArray::fromStdString(store.read().dump()), expected);
        QVERIFY(store.read().is_object());
    }

    void missingFileReadsEmpty()
    {
        QTemporaryDir dir;
        QVERIFY(PrefsStore(dir.filePath("none.json")).read() == Json::object());
    }

    void firstParseMergeIsByteExact()
    {
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        store.merge(parseKeys());
        QCOMPARE(readAll(store.filePath()),
                 QByteArray("{\n"
                            "  \"domain\": \"cdn.example\",\n"
                            "  \"uuid\": \"0b7c-id\",\n"
                            "  \"path\": \"/ws\",\n"
                            "  \"subnet\": \"69.46.46.\",\n"
                            "  \"port\": 8443,\n"
                            "  \"name\": \"Caf\xc3\xa9\"\n"
                            "}"));
        // The UUID is a credential: owner only.
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(store.filePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void foreignMembersKeepTheirPlace()
    {
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        writeAll(store.filePath(), R"({"mine": [1, {"x": true}], "port": 1, "zz": null})");
        store.merge({{"fps_limit", 30}, {"port", 443}});
        QCOMPARE(readAll(store.filePath()),
                 QByteArray("{\n"
                            "  \"mine\": [\n"
                            "    1,\n"
                            "    {\n"
                            "      \"x\": true\n"
                            "    }\n"
                            "  ],\n"
                            "  \"port\": 443,\n"
                            "  \"zz\": null,\n"
                            "  \"fps_limit\": 30\n"
                            "}"));
    }

    void brokenFileReplacedByMergeKeys()
    {
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        writeAll(store.filePath(), "[\"an array\"]");
        store.merge({{"fx_blobs", false}});
        QCOMPARE(readAll(store.filePath()), QByteArray("{\n  \"fx_blobs\": false\n}"));
    }

    void emptyObjectEncoding()
    {
        QCOMPARE(PrefsStore::encode(Json::object()), std::string("{}"));
    }

    void unwritableFolderFailsSilently()
    {
        QTemporaryDir dir;
        // A "folder" that is a regular file cannot hold the file, even for root.
        writeAll(dir.filePath("notadir"), "x");
        const PrefsStore store(dir.filePath("notadir/p.json"));
        store.merge(parseKeys());
        QVERIFY(store.read() == Json::object());
    }

    void failedWriteKeepsOldContent()
    {
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        store.merge({{"domain", "old.example"}});
        const QByteArray before = readAll(store.filePath());

        // Make the write run out of space half-way: the file-size limit binds
        // root too, so this stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        store.merge({{"domain", std::string(4096, 'x')}});
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

        QCOMPARE(readAll(store.filePath()), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.json"}); // no temp left behind
    }
};

QTEST_APPLESS_MAIN(TestPrefsStore)
#include "test_prefs_store.moc"
