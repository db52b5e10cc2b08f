#pragma once

// Where the server comes from: the link field and the four server fields,
// the parse hint, and the server groups of a paste with several links.

#include "app/app_timings.h"
#include "app/clipboard.h"
#include "app/prefs_store.h"
#include "app/group_leaders_model.h"
#include "app/text_holder.h"
#include "engine/probe_target.h"
#include "engine/vless_config.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace mosswick {

inline const QString kDefaultSubnet = QStringLiteral("69.46.46.");

// A server a scan goes through: where its probes go and, for a pasted link,
// the key its group's results are kept under (empty for the typed fields).
struct ScanTarget {
    ProbeTarget probe;
    QString groupKey;
};

class ServerIntake : public QObject
{
    Q_OBJECT

    Q_PROPERTY(mosswick::TextHolder *domainField READ domainField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *uuidField READ uuidField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *pathField READ pathField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *subnetField READ subnetField CONSTANT)
    Q_PROPERTY(mosswick::TextHolder *linkField READ linkField CONSTANT)
    Q_PROPERTY(mosswick::GroupLeadersModel *groupLeaders READ groupLeadersModel CONSTANT)

    Q_PROPERTY(QString parseHint READ parseHint NOTIFY changed)
    Q_PROPERTY(bool parseHintOk READ parseHintOk NOTIFY changed)
    Q_PROPERTY(int port READ port NOTIFY changed)
    Q_PROPERTY(bool configOpen READ configOpen NOTIFY changed)
    Q_PROPERTY(QString configSummary READ configSummary NOTIFY changed)
    Q_PROPERTY(bool multiGroups READ multiGroups NOTIFY changed)
    Q_PROPERTY(int linkCount READ linkCount NOTIFY changed)
    // What a pasted link scans with, whatever its fields say; empty while no link is in use.
    Q_PROPERTY(QString linkUuid READ linkUuid NOTIFY changed)
    Q_PROPERTY(QString linkPath READ linkPath NOTIFY changed)

public:
    ServerIntake(const PrefsStore &prefs, Clipboard &clipboard, const AppTimings &timings, QObject *parent = nullptr);

    // Fills the fields and the port from stored preferences.
    void load(const Json &prefs);

    TextHolder *domainField() const { return m_domainField; }
    TextHolder *uuidField() const { return m_uuidField; }
    TextHolder *pathField() const { return m_pathField; }
    TextHolder *subnetField() const { return m_subnetField; }
    TextHolder *linkField() const { return m_linkField; }
    GroupLeadersModel *groupLeadersModel() const { return m_leadersModel; }

    const std::optional<QString> &parseHintValue() const { return m_parseHint; }
    QString parseHint() const { return m_parseHint.value_or(QString()); }
    bool parseHintOk() const { return m_parseHintOk; }
    const std::optional<VlessConfig> &config() const { return m_config; }
    int port() const { return m_port; }
    bool configOpen() const { return m_configOpen; }
    QString configSummary() const;

    // Every link of the last paste with several, in order; empty otherwise.
    const QList<VlessConfig> &configs() const { return m_configs; }
    // One link per server (domain, port, path, uuid), in order of appearance.
    QList<VlessConfig> groupLeaders() const;
    bool multiGroups() const { return groupLeaders().size() > 1; }
    int linkCount() const { return int(m_configs.size()); }
    QString linkUuid() const;
    QString linkPath() const;


    // The server every probe of a single-server scan or re-test goes to: the
    // first pasted link, else the fields (the typed domain in the form it goes
    // on the wire, so one server has one history whichever way it came in);
    // none while the domain or the UUID is missing.
    std::optional<ProbeTarget> probeTarget() const;
    // What a scan goes through, in order: each server group's leader, or the
    // one server as a list of one; empty while no server is loaded.
    QList<ScanTarget> scanTargets() const;
    static ProbeTarget probeTargetOf(const VlessConfig &link);

    // The server links are built from: a link in the link field, the last
    // parsed link, or the fields; otherwise the message saying what is missing.
    struct BaseConfig {
        std::optional<VlessConfig> config;
        std::optional<QString> message;
    };
    BaseConfig resolveBase() const;

    Q_INVOKABLE void toggleConfigOpen();
    Q_INVOKABLE void parseLink(const QString &text);
    Q_INVOKABLE void pasteFromClipboard();
    // Words the parse hint again in the language now installed, and tells the views.
    void retranslate();
    QCoro::Task<> pasteFromClipboardTask();
    // The link field's edit handler: each user edit (never text set from
    // code) replaces the pending parse; only text that starts a link is parsed.
    void onLinkChanged(const QString &text);
    // An edit waits for its parse.
    bool parsePending() const { return m_linkDebounce.isActive(); }

signals:
    void changed();
    void toast(const QString &message);
    // A paste replaced the links (the results of the old groups are void).
    void linksParsed();
    // The domain field left the pasted links' server: the links are gone.
    void linksDropped();

private:
    void onDomainChanged();
    // The link a scan would use instead of the fields, if any.
    std::optional<VlessConfig> linkInUse() const;
    // Sets the hint and keeps its wording for a language switch.
    void setHint(std::function<QString()> wording, bool ok);
    void syncLeaders();

    const PrefsStore &m_prefs;
    Clipboard &m_clipboard;
    TextHolder *m_domainField;
    TextHolder *m_uuidField;
    TextHolder *m_pathField;
    TextHolder *m_subnetField;
    TextHolder *m_linkField;
    GroupLeadersModel *m_leadersModel;

    std::optional<QString> m_parseHint;
    std::function<QString()> m_hintWording;
    bool m_parseHintOk = false;
    std::optional<VlessConfig> m_config;
    QList<VlessConfig> m_configs;
    int m_port = 443;
    bool m_configOpen = false;
    QTimer m_linkDebounce;
    QString m_pendingParse; // text the link debounce will parse
};

} // namespace mosswick
