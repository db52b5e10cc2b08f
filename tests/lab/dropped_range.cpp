#include "dropped_range.h"

#include <QFile>
#include <QProcess>

namespace mosswick::lab {

QString iptables(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("iptables"), args);
    if (!process.waitForFinished(10000))
        return QStringLiteral("iptables did not run: ") + process.errorString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("iptables: ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {};
}

namespace {

QStringList rule(const QString &cidr, const char *target = "DROP")
{
    return {QStringLiteral("INPUT"), QStringLiteral("-d"), cidr, QStringLiteral("-j"), QString::fromLatin1(target)};
}

} // namespace

bool onlyLoopback()
{
    // /proc/self/net follows this process's namespace (/sys/class/net follows
    // whoever mounted /sys).
    QFile devices(QStringLiteral("/proc/self/net/dev"));
    if (!devices.open(QIODevice::ReadOnly))
        return false;
    QStringList names;
    for (const QByteArray &line : devices.readAll().split('\n').mid(2))
        if (line.contains(':'))
            names << QString::fromLatin1(line.left(line.indexOf(':')).trimmed());
    return names == QStringList{QStringLiteral("lo")};
}

DroppedRange::DroppedRange(QString cidr, QStringList kept)
    : m_cidr(std::move(cidr))
    , m_kept(std::move(kept))
{
    for (const QString &range : QStringList{m_cidr} + m_kept)
        if (!range.startsWith(QStringLiteral("127."))) {
            m_error = QStringLiteral("not a loopback range: ") + range;
            return;
        }
    if (!onlyLoopback()) {
        m_error = QStringLiteral("not inside a namespace with only lo: the host's firewall stays untouched");
        return;
    }
    // Inserted first, so no earlier rule lets the packets through; the kept
    // ranges go in above it.
    m_error = iptables(QStringList{QStringLiteral("-I")} + rule(m_cidr));
    m_active = m_error.isEmpty();
    for (const QString &range : std::as_const(m_kept))
        if (m_error.isEmpty())
            m_error = iptables(QStringList{QStringLiteral("-I")} + rule(range, "ACCEPT"));
}

DroppedRange::~DroppedRange()
{
    if (!m_active)
        return;
    for (const QString &range : std::as_const(m_kept))
        iptables(QStringList{QStringLiteral("-D")} + rule(range, "ACCEPT"));
    iptables(QStringList{QStringLiteral("-D")} + rule(m_cidr));
}

} // namespace mosswick::lab
