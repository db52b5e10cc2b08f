#pragma once

// A throw-away certificate authority made with the openssl command at test
// time, and leaf certificates of every kind the lab needs.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace mosswick::lab {

struct LeafFiles {
    QString certificate; // PEM paths
    QString key;
};

enum class LeafKind {
    valid,      // signed by the lab CA for the name
    expired,    // signed by the lab CA, validity ended long ago
    selfSigned, // for the name, but signed by itself
};

class LabCa
{
public:
    LabCa(); // check ok() afterwards
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    QString rootPath() const; // PEM of the CA certificate (for --ca)
    QByteArray roots() const; // the same, as PEM bytes (for addTrustedRoots)

    // Creates (once per name and kind) a key and certificate for `name`.
    LeafFiles leaf(const QString &name, LeafKind kind = LeafKind::valid);

    QString dir() const { return m_dir.path(); }

private:
    bool openssl(const QStringList &args);

    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

// Loads the files of a leaf for a QSslSocket server.
QSslCertificate loadCertificate(const LeafFiles &files);
QSslKey loadKey(const LeafFiles &files);

} // namespace mosswick::lab
