// The -o file: replaced whole, or left exactly as it was with the reason.

#include "full_disk.h"
#include "results_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace mosswick::cli;
using mosswick::testing::FullDisk;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestResultsFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void replacesTheFileWholeKeepingItsMode()
    {
        const QString path = m_dir.filePath("kept.csv");
        QVERIFY(writeFile(path, "old\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        ResultsFile file;
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        QCOMPARE(contentsOf(path), QByteArray("old\n")); // nothing changes before the commit
        QVERIFY2(file.commit("new\n", &error), qPrintable(error));
        QCOMPARE(contentsOf(path), QByteArray("new\n"));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0640));
        QCOMPARE(entries(m_dir.path()), QStringList{"kept.csv"});
        QVERIFY(QFile::remove(path));
    }

    // A link keeps pointing where it did; the file it names is replaced.
    void writesThroughASymbolicLink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("target.txt");
        const QString link = dir.filePath("latest.txt");
        QVERIFY(writeFile(target, "old\n"));
        QVERIFY(QFile::link(target, link));
        ResultsFile file;
        QString error;
        QVERIFY2(file.open(link, &error) && file.commit("new\n", &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentsOf(target), QByteArray("new\n"));
        QCOMPARE(entries(dir.path()), (QStringList{"latest.txt", "target.txt"}));
    }

    void anUncommittedFileLeavesNothing()
    {
        QTemporaryDir dir;
        {
            ResultsFile file;
            QString error;
            QVERIFY2(file.open(dir.filePath("never.txt"), &error), qPrintable(error));
        }
        QCOMPARE(entries(dir.path()), QStringList{});
        ResultsFile file;
        QString error;
        QVERIFY(!file.open(dir.path(), &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EISDIR)));
    }

    // Every way the bytes can fail to land leaves the earlier file whole.
    void failuresKeepTheEarlierFile_data()
    {
        QTest::addColumn<int>("freePages");  // -1: no small disk, the place turns into a folder
        QTest::addColumn<int>("pagesToWrite");
        QTest::addColumn<int>("reason");
        QTest::newRow("a full disk") << 0 << 1 << ENOSPC;
        QTest::newRow("a short write, then no room") << 1 << 3 << ENOSPC;
        QTest::newRow("a rename that fails") << -1 << 1 << EISDIR;
    }
    void failuresKeepTheEarlierFile()
    {
        QFETCH(int, freePages);
        QFETCH(int, pagesToWrite);
        QFETCH(int, reason);
        std::optional<FullDisk> disk;
        QTemporaryDir local;
        QString dir = local.path();
        if (freePages >= 0) {
            disk.emplace();
            if (!disk->ok())
                QSKIP(qPrintable(disk->error()));
            dir = disk->filePath({});
        }
        const QString path = dir + QStringLiteral("/results.csv");
        const QByteArray earlier = "ip,delay_ms\n127.0.0.3,41\n";
        QVERIFY(writeFile(path, earlier));
        if (disk)
            QVERIFY(disk->fill(freePages));

        ResultsFile file;
        QString error;
        QVERIFY2(file.open(path, &error), qPrintable(error));
        if (freePages < 0) { // something takes the place meanwhile
            QVERIFY(QFile::rename(path, dir + QStringLiteral("/moved.csv")));
            QVERIFY(QDir(dir).mkpath(QStringLiteral("results.csv/inside")));
        }
        QVERIFY(!file.commit(QByteArray(pagesToWrite * FullDisk::kPage, 'r'), &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(reason)));
        const QString earlierPath = freePages < 0 ? dir + QStringLiteral("/moved.csv") : path;
        QCOMPARE(contentsOf(earlierPath), earlier);
        QStringList expected{freePages < 0 ? "moved.csv" : "filler", "results.csv"};
        expected.sort();
        QCOMPARE(entries(dir), expected); // no temporary file left behind
    }

    // A device is written in place: there is no earlier file to keep.
    void devicesAreWrittenInPlace()
    {
        QTemporaryDir dir;
        const QString full = mosswick::testing::ownDevice(dir.path(), QStringLiteral("full"));
        ResultsFile file;
        QString error;
        QVERIFY2(file.open(full, &error), qPrintable(error));
        QVERIFY(!file.commit("127.0.0.3 41ms\n", &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QVERIFY(QFileInfo(full).exists() && !QFileInfo(full).isFile());

        // Through a link, as /dev/stdout is one: the link stays.
        const QString link = dir.filePath("out");
        QVERIFY(QFile::link(mosswick::testing::ownDevice(dir.path(), QStringLiteral("null")), link));
        QVERIFY2(file.open(link, &error) && file.commit("127.0.0.3 41ms\n", &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        const QStringList left = entries(dir.path()); // no temporary file beside them
        QVERIFY2(left == QStringList{"out"} || left == (QStringList{"full", "null", "out"}), qPrintable(left.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestResultsFile)
#include "test_results_file.moc"
