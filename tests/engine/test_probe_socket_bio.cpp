// The probe's socket BIO: a write to a connection the peer has closed fails
// and reports why, instead of raising SIGPIPE and ending the process.

#include "engine/tls_context.h"

#include <QTest>

#include <openssl/bio.h>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

class TestProbeSocketBio : public QObject
{
    Q_OBJECT

private slots:
    void writeToClosedPeerFails()
    {
        std::signal(SIGPIPE, SIG_DFL); // as a process that never asked otherwise
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        ::close(pair[1]);
        BIO *bio = mosswick::newProbeSocketBio(pair[0]);
        QCOMPARE(BIO_write(bio, "x", 1), -1);
        QVERIFY(!BIO_should_retry(bio)); // a real failure, not "try again"
        BIO_free(bio);
        ::close(pair[0]);
    }

    void passesBytesThrough()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        BIO *bio = mosswick::newProbeSocketBio(pair[0]);
        QCOMPARE(BIO_write(bio, "ping", 4), 4);
        char got[4];
        QCOMPARE(::read(pair[1], got, 4), ssize_t(4));
        QCOMPARE(QByteArray(got, 4), QByteArray("ping"));
        QCOMPARE(::write(pair[1], "pong", 4), ssize_t(4));
        QCOMPARE(BIO_read(bio, got, 4), 4);
        QCOMPARE(QByteArray(got, 4), QByteArray("pong"));
        BIO_free(bio);
        ::close(pair[0]);
        ::close(pair[1]);
    }
};

QTEST_GUILESS_MAIN(TestProbeSocketBio)
#include "test_probe_socket_bio.moc"
