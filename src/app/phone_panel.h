#pragma once

// The window's phone panel: while it runs, the same watcher and subscription
// server as `mosswick-scan serve`, in-process, for the servers of the link
// field and the subnet field; or, when a running `serve` already holds the
// port, that one's URL (both read the one token file).

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace mosswick {

class ServerIntake;
namespace serve {
class SubscriptionServer;
class Watcher;
} // namespace serve

class PhonePanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool heldElsewhere READ heldElsewhere NOTIFY changed)
    Q_PROPERTY(bool onNetwork READ onNetwork NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QStringList served READ served NOTIFY changed)
    Q_PROPERTY(QString lastChecked READ lastChecked NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)

public:
    explicit PhonePanel(ServerIntake &intake, QObject *parent = nullptr);
    ~PhonePanel() override;

    bool running() const { return bool(m_watcher) || m_heldElsewhere; }
    bool heldElsewhere() const { return m_heldElsewhere; }
    bool onNetwork() const { return m_onNetwork; }
    QString url() const { return m_url; }
    QStringList served() const { return m_served; }
    QString lastChecked() const { return m_lastChecked; }
    QString status() const { return m_status; }

    // Starts serving the link field's servers (loopback, or with `network`
    // every address of this computer); the subnet field is where it fills up.
    Q_INVOKABLE void start(bool network);
    Q_INVOKABLE void stop();
    // Words the status again in the language now installed, and tells the views.
    void retranslate();

    // Tests listen on a port the OS picks (0), not the fixed one.
    void setListenPort(quint16 port) { m_port = port; }

signals:
    void changed();

private:
    void refreshed();
    // Sets the status and keeps its wording for a language switch.
    void setStatus(std::function<QString()> wording);

    ServerIntake &m_intake;
    std::unique_ptr<serve::Watcher> m_watcher;
    std::unique_ptr<serve::SubscriptionServer> m_server;
    quint16 m_port;
    bool m_heldElsewhere = false;
    bool m_onNetwork = false;
    QString m_url;
    QStringList m_served;
    QString m_lastChecked;
    QString m_status;
    std::function<QString()> m_statusWording;
};

} // namespace mosswick
