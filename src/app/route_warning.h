#pragma once

// The window's check before a scan: when the subnet's route leaves through a
// tunnel-like interface (a VPN, a proxy's tun device), the scan waits and the
// home page shows a warning naming the interface, with "Scan anyway". Once
// accepted for an interface it is not asked again for it while the window runs.

#include "engine/route_check.h"

#include <QObject>

#include <functional>

namespace mosswick {

class RouteWarning : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString interfaceName READ interfaceName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    // The route lookup behind a seam: the kernel's, or a test's.
    using Lookup = std::function<TunnelCheck(const QList<quint32> &addresses, quint16 port)>;

    explicit RouteWarning(QObject *parent = nullptr);
    void setLookup(Lookup lookup) { m_lookup = std::move(lookup); }

    // Whether a scan of `subnet` ("a.b.c.") to `port` may start now; false
    // while the warning shows instead.
    bool allowsScan(const QString &subnet, int port);

    bool shown() const { return m_shown; }
    QString interfaceName() const { return m_interface; }
    QString title() const;
    QString text() const;

    // A clean address whose delay no path beyond this machine could give,
    // and why that is (see implausiblyFast).
    Q_INVOKABLE bool implausible(const QString &ip, int delayMs) const { return implausiblyFast(ip, delayMs); }
    Q_INVOKABLE QString implausibleReason() const;

    // The user's answers: start the scan through the tunnel all the same
    // (startRequested follows), or leave it.
    Q_INVOKABLE void scanAnyway();
    Q_INVOKABLE void dismiss();

signals:
    void changed();
    void startRequested();

private:
    Lookup m_lookup;
    bool m_shown = false;
    QString m_interface;
    QString m_accepted; // the interface the user chose to scan through
};

} // namespace mosswick
