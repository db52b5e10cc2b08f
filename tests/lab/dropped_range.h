#pragma once

// A loopback range made silent the way censors do it: an iptables rule drops
// every packet to it, so a SYN never gets an answer (not even a reset). Only
// inside a network namespace whose one interface is lo, and only for
// 127.0.0.0/8: the host's own firewall is never touched.

#include <QString>
#include <QStringList>

namespace mosswick::lab {

class DroppedRange
{
public:
    // `cidr` such as "127.0.1.0/24"; the ranges of `kept` inside it still answer.
    explicit DroppedRange(QString cidr, QStringList kept = {});
    ~DroppedRange();
    DroppedRange(const DroppedRange &) = delete;
    DroppedRange &operator=(const DroppedRange &) = delete;

    bool ok() const { return m_active && m_error.isEmpty(); }
    // Why the rule is not in place (for a skip message).
    QString error() const { return m_error; }

private:
    QString m_cidr;
    QStringList m_kept;
    bool m_active = false;
    QString m_error;
};

// Runs iptables with `args`; empty, or why it failed.
QString iptables(const QStringList &args);

// True when this process sees no network interface but lo.
bool onlyLoopback();

} // namespace mosswick::lab
