// Broken baked shaders left in the cache folder (a full disk at an earlier
// start) are removed before the window loads; sound ones and other files stay.

#include "ui/shader_cache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mosswick;

class TestShaderCache : public QObject
{
    Q_OBJECT

    static QByteArray baked() { return qCompress(QByteArray(4096, 'q')); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        // mkpath creates missing parent folders, so nested rows such as shaders/x/e.qsb can be
        // written.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    void prunes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("empty, as a full disk leaves it") << "shaders/a.qsb" << QByteArray() << false;
        QTest::newRow("cut short") << "shaders/b.qsb" << baked().left(baked().size() / 2) << false;
        QTest::newRow("not a baked shader") << "c.qsb" << QByteArray("garbage bytes") << false;
        // qCompress output starts with a four-byte length, so this row keeps the length and drops
        // the whole compressed stream.
        QTest::newRow("length only") << "d.qsb" << baked().left(4) << false;
        QTest::newRow("sound, nested") << "shaders/x/e.qsb" << baked() << true;
        QTest::newRow("another kind of file") << "shaders/f.bin" << QByteArray() << true;
    }

    void prunes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        write(path, bytes);
        write(dir.filePath("shaders/sound.qsb"), baked());
        QCOMPARE(pruneBrokenShaders(dir.path()), kept ? 0 : 1);
        QCOMPARE(QFile::exists(path), kept);
        QVERIFY(QFile::exists(dir.filePath("shaders/sound.qsb")));
    }

    void missingFolderIsNothing()
    {
        QTemporaryDir dir;
        QCOMPARE(pruneBrokenShaders(dir.filePath("never-made")), 0);
    }
};

QTEST_GUILESS_MAIN(TestShaderCache)
#include "test_shader_cache.moc"
