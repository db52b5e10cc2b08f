#pragma once

// The window's ports setting: the server's ports each address of a scan is
// probed on, written as the command line's --ports takes them ("443,2053").
// Empty means the link's own port. A list that reads is saved at once; one
// that does not says why and holds the next scan back.

#include "app/prefs_store.h"

#include <QList>
#include <QObject>
#include <QString>

namespace mosswick {

class ServerIntake;

class PortSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    // Why the text is no list of ports; empty while it is one (or empty).
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The link's own port, what an empty field stands for.
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY placeholderChanged)

public:
    PortSetting(const PrefsStore &prefs, const ServerIntake &intake, QObject *parent = nullptr);

    // The saved list from the preferences; a saved text that no longer reads
    // is dropped.
    void load(const Json &stored);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &error() const { return m_error; }
    QString placeholder() const;
    bool acceptable() const { return m_error.isEmpty(); }
    // The listed ports in order; empty: the link's own.
    const QList<int> &ports() const { return m_ports; }

signals:
    void changed();
    void placeholderChanged();

private:
    // True when `text` reads (empty counts); sets the ports or the error.
    bool read(const QString &text);

    const PrefsStore &m_prefs;
    const ServerIntake &m_intake;
    QString m_text;
    QString m_error;
    QList<int> m_ports;
};

} // namespace mosswick
