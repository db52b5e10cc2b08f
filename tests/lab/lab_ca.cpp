#include "lab_ca.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>

namespace mosswick::lab {

namespace {

const QStringList kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QString kindName(LeafKind kind)
{
    switch (kind) {
    case LeafKind::valid: return QStringLiteral("valid");
    case LeafKind::expired: return QStringLiteral("expired");
    case LeafKind::selfSigned: return QStringLiteral("self");
    }
    return {};
}

} // namespace

LabCa::LabCa()
{
    const QString d = m_dir.path();
    const QByteArray caConfig = "[ca]\ndefault_ca = lab\n"
                                "[lab]\ndatabase = " + d.toUtf8() + "/index.txt\nnew_certs_dir = " + d.toUtf8()
                                + "\nserial = " + d.toUtf8() + "/serial\ndefault_md = sha256\n"
                                  "policy = anything\nunique_subject = no\n"
                                  "[anything]\ncommonName = supplied\n";
    m_ok = m_dir.isValid() && writeFile(d + "/ca.cnf", caConfig) && writeFile(d + "/index.txt", {})
           && writeFile(d + "/serial", "1000\n")
           && openssl(QStringList{"req", "-x509"} + kEcKey
                      + QStringList{"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "30", "-subj",
                                    "/CN=Mosswick Lab CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

bool LabCa::openssl(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = "openssl " + args.join(u' ') + ": " + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

QString LabCa::rootPath() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

QByteArray LabCa::roots() const
{
    QFile file(rootPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LeafFiles LabCa::leaf(const QString &name, LeafKind kind)
{
    const QString base = m_dir.filePath(name + u'.' + kindName(kind));
    const LeafFiles files{base + ".pem", base + ".key"};
    if (QFile::exists(files.certificate))
        return files;
    // A server known by its address carries that address, not a DNS name.
    const bool address = !QHostAddress(name).isNull();
    const QString san = (address ? "subjectAltName=IP:" : "subjectAltName=DNS:") + name;
    if (kind == LeafKind::selfSigned) {
        openssl(QStringList{"req", "-x509"} + kEcKey
                + QStringList{"-keyout", files.key, "-out", files.certificate, "-days", "30", "-subj",
                              "/CN=" + name, "-addext", san});
        return files;
    }
    writeFile(base + ".ext", san.toUtf8() + "\n");
    const QStringList validity = kind == LeafKind::expired
                                     ? QStringList{"-startdate", "20200101000000Z", "-enddate", "20200201000000Z"}
                                     : QStringList{"-days", "30"};
    if (openssl(QStringList{"req", "-new"} + kEcKey
                + QStringList{"-keyout", files.key, "-out", base + ".csr", "-subj", "/CN=" + name}))
        openssl(QStringList{"ca", "-batch", "-notext", "-config", m_dir.filePath("ca.cnf"), "-cert", rootPath(),
                            "-keyfile", m_dir.filePath("ca.key"), "-in", base + ".csr", "-out", files.certificate,
                            "-extfile", base + ".ext"}
                + validity);
    return files;
}

QSslCertificate loadCertificate(const LeafFiles &files)
{
    const auto certs = QSslCertificate::fromPath(files.certificate, QSsl::Pem);
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}

QSslKey loadKey(const LeafFiles &files)
{
    QFile f(files.key);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QSslKey(f.readAll(), QSsl::Ec, QSsl::Pem);
}

} // namespace mosswick::lab
