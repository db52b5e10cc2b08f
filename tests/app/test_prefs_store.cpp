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

// {"k0":0,"k1":1,...}: `members` flat members, the shape a large hand-made
// or hostile file takes.
QByteArray flatFile(int members, const QByteArray &tail = {})
{
    QByteArray text = "{";
    for (int i = 0; i < members; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + tail + "}";
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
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
        // The size limit counts bytes, whatever they hold.
        const QByteArray small = R"({"a":1})";
        QTest::newRow("at the size limit") << small + QByteArray(kMaxPrefsBytes - small.size(), ' ') << small;
        QTest::newRow("one byte over the size limit") << small + QByteArray(kMaxPrefsBytes - small.size() + 1, ' ')
                                                      << QByteArray("{}");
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

    // Members are read in one pass: a file of many members once held the
    // window's start for seconds (each member compared with all before it).
    void manyMembers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("throughFile"); // else decoded alone, with no size limit
        QTest::addColumn<int>("members");       // read back; 0: refused as broken
        QTest::newRow("10k members") << flatFile(10000) << true << 10000;
        QTest::newRow("50k members, under the size limit") << flatFile(50000) << true << 50000;
        QTest::newRow("160k members, over the size limit") << flatFile(160000) << true << 0;
        QTest::newRow("160k members decoded") << flatFile(160000) << false << 160000;
        QTest::newRow("160k members in a nested object")
            << "{\"outer\":" + flatFile(160000) + "}" << false << 1;
    }
    void manyMembers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, throughFile);
        QFETCH(int, members);
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        writeAll(store.filePath(), text);
        const Json read = throughFile ? store.read() : PrefsStore::decode(text);
        QCOMPARE(int(read.size()), members);
        if (members > 1) {
            QCOMPARE(read.begin().key(), std::string("k0"));
            QCOMPARE((--read.end()).key(), "k" + std::to_string(members - 1));
            QCOMPARE(read.value("k" + std::to_string(members / 2), -1), members / 2);
        }
        if (!throughFile)
            return;
        store.merge({{"fps_limit", 30}}); // a broken file is replaced, a good one kept
        const Json after = store.read();
        QCOMPARE(int(after.size()), members + 1);
        QCOMPARE((--after.end()).key(), std::string("fps_limit"));
    }

    // A repeated key keeps its first place and takes its last value, in
    // every object, however large.
    void repeatedKeys()
    {
        const Json read = PrefsStore::decode(flatFile(50000, R"(,"k0":"last","in":{"x":1,"y":2,"x":3})"));
        QCOMPARE(read.size(), std::size_t(50001));
        QCOMPARE(read.begin().key(), std::string("k0"));
        QVERIFY(read.begin().value() == Json("last"));
        QCOMPARE(QByteArray::fromStdString(read["in"].dump()), QByteArray(R"({"x":3,"y":2})"));
    }

    // A write that would make a file over the size limit is dropped, so the
    // program never writes a file it would then refuse to read.
    void oversizedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const PrefsStore store(dir.filePath("p.json"));
        store.merge({{"domain", "old.example"}});
        const QByteArray before = readAll(store.filePath());
        store.merge({{"name", std::string(kMaxPrefsBytes, 'x')}});
        QCOMPARE(readAll(store.filePath()), before);
    }

    // The preferences path may hold a symbolic link: a link planted in a
    // shared folder, or one made on purpose. A write replaces the link with
    // the file; whatever it pointed to is neither changed nor created.
    void symlinkIsReplacedNotFollowed_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to another file") << false;
        QTest::newRow("dangling link") << true;
    }
    void symlinkIsReplacedNotFollowed()
    {
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
        const QString target = dir.filePath("elsewhere/notes.txt");
        const QByteArray targetText = R"({"keep": "me"})";
        if (!dangling) {
            writeAll(target, targetText);
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        const PrefsStore store(dir.filePath("p.json"));
        QVERIFY(QFile::link(target, store.filePath()));

        store.merge({{"fps_limit", 30}});

        QVERIFY(S_ISREG(modeOf(store.filePath())));
        QCOMPARE(modeOf(store.filePath()) & 0777, mode_t(0600));
        if (dangling) {
            QVERIFY(!QFile::exists(target));
            QCOMPARE(readAll(store.filePath()), QByteArray("{\n  \"fps_limit\": 30\n}"));
        } else {
            QCOMPARE(readAll(target), targetText);
            QCOMPARE(modeOf(target) & 0777, mode_t(0644));
            // What the link showed is carried over into the file.
            QCOMPARE(QByteArray::fromStdString(store.read().dump()), QByteArray(R"({"keep":"me","fps_limit":30})"));
        }
    }

    // Not a regular file: a FIFO would block the start, a device never end.
    void specialFilesReadAsEmpty()
    {
        QTemporaryDir dir;
        const QString zero = dir.filePath("zero.json");
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        QVERIFY(PrefsStore(zero).read() == Json::object());
        const QString fifo = dir.filePath("fifo.json");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(PrefsStore(fifo).read() == Json::object());
    }

    // A copy installed by the package manager never writes among the system's
    // files, even run as root, who could; a portable copy keeps its file.
    void installedCopyUsesTheConfigurationFolder_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("/usr/bin") << "/usr/bin/mosswick";
        QTest::newRow("/usr/local/bin") << "/usr/local/bin/mosswick";
        QTest::newRow("/opt") << "/opt/mosswick/bin/mosswick";
        QTest::newRow("a link to a program in /usr/bin") << "link-to-usr-bin";
    }
    void installedCopyUsesTheConfigurationFolder()
    {
        QFETCH(QString, executable);
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        if (!executable.startsWith(u'/')) {
            const QString link = dir.filePath(executable);
            QVERIFY(QFile::link(QStringLiteral("/usr/bin/env"), link));
            executable = link;
        }
        QCOMPARE(PrefsStore::locate(executable).filePath(), dir.filePath("config/Mosswick/") + kPrefsFileName);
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
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.json"}); // no temp left behind
    }
};

QTEST_APPLESS_MAIN(TestPrefsStore)
#include "test_prefs_store.moc"
