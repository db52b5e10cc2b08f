#include "app/prefs_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <functional>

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

// {"keep":1,"d":[[...]]} with `depth` containers counting the outer object.
QByteArray nestedFile(int depth)
{
    const int arrays = depth - 1;
    return "{\"keep\":1,\"d\":" + QByteArray(arrays, '[') + QByteArray(arrays, ']') + "}";
}

// Makes `folder` unwritable for this process. Permission bits do not stop
// root, so root gets a read-only bind mount in a private mount namespace.
// Returns the undo step, or nothing when neither works here.
std::function<void()> makeReadOnly(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::geteuid() != 0) {
        if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
            return {};
        return [folder] { QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); };
    }
    const bool mounted = ::unshare(CLONE_NEWNS) == 0
                         && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                         && ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
                         && ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (!mounted)
        return {};
    return [path] { ::umount2(path.constData(), MNT_DETACH); };
}

} // namespace

class TestPrefsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The configuration folder is named after the application.
        QCoreApplication::setApplicationName(QStringLiteral("Mosswick"));
    }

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

    // Each start locates the file afresh, as the program does at start-up.
    void settingsSurviveARestart_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("portable copy: beside the program") << false;
        QTest::newRow("installed copy: user's configuration folder") << true;
    }
    void settingsSurviveARestart()
    {
        QFETCH(bool, readOnlyFolder);
        QTemporaryDir dir;
        const QString bin = dir.filePath("bin");
        QVERIFY(QDir().mkpath(bin));
        const QString exe = QDir(bin).filePath("mosswick");
        writeAll(exe, "x");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        const QString besideFile = QDir(bin).filePath(kPrefsFileName);
        const QString configFile = dir.filePath("config/Mosswick/") + kPrefsFileName;

        std::function<void()> undo;
        if (readOnlyFolder) {
            undo = makeReadOnly(bin);
            if (!undo)
                QSKIP("cannot make a read-only folder here");
        }
        const auto cleanup = qScopeGuard([&] { if (undo) undo(); });

        PrefsStore::locate(exe).merge({{"fps_limit", 30}, {"domain", "cdn.example"}}); // first start
        const PrefsStore second = PrefsStore::locate(exe);                             // second start
        QCOMPARE(second.filePath(), readOnlyFolder ? configFile : besideFile);
        QCOMPARE(QByteArray::fromStdString(second.read().dump()), QByteArray(R"({"fps_limit":30,"domain":"cdn.example"})"));
        QCOMPARE(QFile::exists(besideFile), !readOnlyFolder);
        QCOMPARE(QFile::exists(configFile), readOnlyFolder);
    }

    // Copying or writing a document recurses once per level: a deep enough
    // file would crash every later write, and again after every restart.
    void deepNestingReadsAsBroken_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("readable");
        QTest::newRow("at the limit") << kMaxPrefsDepth << true;
        QTest::newRow("one past the limit") << kMaxPrefsDepth + 1 << false;
        QTest::newRow("100000 levels") << 100000 << false;
    }
    void deepNestingReadsAsBroken()
    {
        QFETCH(int, depth);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        writeAll(store.filePath(), nestedFile(depth));
        store.merge({{"fps_limit", 30}}); // copied the whole document before the write
        const Json after = store.read();
        QCOMPARE(after.value("fps_limit", 0), 30);
        if (readable) {
            QCOMPARE(after.value("keep", 0), 1); // foreign members stay, in place
            QCOMPARE(QByteArray::fromStdString(after.begin().key()), QByteArray("keep"));
        } else {
            QCOMPARE(QByteArray::fromStdString(after.dump()), QByteArray(R"({"fps_limit":30})"));
        }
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
