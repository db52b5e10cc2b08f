#include "app/server_intake.h"

#include "app/workbench_model.h"
#include "engine/server_name.h"
#include "engine/probe_target.h"
#include "engine/vless_parser.h"

#include <QPointer>
#include <QSet>

namespace mosswick {

namespace {

// The stored name is only a reminder of the link last parsed (nothing reads
// it back); a megabyte-long fragment must not end up in the settings file.
constexpr qsizetype kMostStoredNameChars = 256;

QString storedName(const QString &name)
{
    // A 300-character name is cut to 256 characters, or to 255 if the 256th is the first half of a
    // surrogate pair.
    if (name.size() <= kMostStoredNameChars)
        return name;
    qsizetype end = kMostStoredNameChars;
    if (name.at(end - 1).isHighSurrogate())
        --end; // never half a character
    return name.left(end);
}

QString stringPref(const Json &prefs, const char *key)
{
    const auto it = prefs.find(key);
    // A key that is missing or not a string reads as empty, and for the subnet this means the
    // default.
    return it != prefs.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

ServerIntake::ServerIntake(const PrefsStore &prefs, Clipboard &clipboard, const AppTimings &timings, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_clipboard(clipboard)
    , m_domainField(new TextHolder({}, this))
    , m_uuidField(new TextHolder({}, this))
    , m_pathField(new TextHolder({}, this))
    , m_subnetField(new TextHolder(kDefaultSubnet, this))
    , m_linkField(new TextHolder({}, this))
    , m_leadersModel(new GroupLeadersModel(this))
{
    m_linkDebounce.setSingleShot(true);
    m_linkDebounce.setInterval(timings.linkDebounce);
    // The parse uses the last text saved in m_pendingParse, so only the final edit of a quick
    // burst is parsed.
    connect(&m_linkDebounce, &QTimer::timeout, this, [this] { parseLink(m_pendingParse); });
}

void ServerIntake::load(const Json &prefs)
{
    m_domainField->setText(stringPref(prefs, "domain"));
    m_uuidField->setText(stringPref(prefs, "uuid"));
    m_pathField->setText(stringPref(prefs, "path"));
    const QString subnet = stringPref(prefs, "subnet");
    m_subnetField->setText(subnet.isEmpty() ? kDefaultSubnet : subnet);
    const auto port = prefs.find("port");
    // The port falls back to 443 unless the stored integer lies in 1..65535.
    m_port = 443;
    if (port != prefs.end() && port->is_number_integer()) {
        const auto value = port->get<long long>();
        if (value >= 1 && value <= 65535)
            m_port = int(value);
    }
    // The config section starts open only when no domain is known.
    m_configOpen = trimField(m_domainField->text()).isEmpty();

    // Attached after loading, so loading fires neither listener.
    connect(m_domainField, &TextHolder::textChanged, this, &ServerIntake::onDomainChanged);
    connect(m_subnetField, &TextHolder::textChanged, this, &ServerIntake::changed); // the summary shows it
    connect(m_linkField, &TextHolder::userEdited, this, &ServerIntake::onLinkChanged);
}

QString ServerIntake::configSummary() const
{
    const QString domain = trimField(m_domainField->text());
    const QString subnet = trimField(m_subnetField->text());
    if (domain.isEmpty())
        return tr("No config loaded");
    if (subnet.isEmpty())
        return domain;
    // A block reads as written; three octets stand for their /24.
    return domain + QStringLiteral("  ·  ") + (subnet.contains(u'/') ? subnet : subnet + u'x');
}

QList<VlessConfig> ServerIntake::groupLeaders() const
{
    // Keeps the first config of each group key in paste order. Later configs with the same key are
    // skipped, so three links to one server give one leader.
    QList<VlessConfig> leaders;
    QSet<QString> seen;
    for (const VlessConfig &c : m_configs) {
        const QString key = groupKeyOf(c);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        leaders.append(c);
    }
    return leaders;
}

ProbeTarget ServerIntake::probeTargetOf(const VlessConfig &link)
{
    return ProbeTarget::of(link);
}

std::optional<ProbeTarget> ServerIntake::probeTarget() const
{
    // The first parsed link wins over whatever is typed in the fields.
    if (!m_configs.isEmpty())
        return probeTargetOf(m_configs.first());
    const QString domain = trimField(m_domainField->text());
    const QString uuid = trimField(m_uuidField->text());
    if (domain.isEmpty() || uuid.isEmpty())
        return std::nullopt;
    VlessConfig typed;
    // If serverNameOnWire gives no value, the domain is used as typed.
    typed.domain = serverNameOnWire(domain).value_or(domain);
    typed.uuid = uuid;
    typed.path = trimField(m_pathField->text());
    typed.port = m_port;
    return probeTargetOf(typed);
}

QList<ScanTarget> ServerIntake::scanTargets() const
{
    QList<ScanTarget> targets;
    for (const VlessConfig &leader : groupLeaders())
        targets.append({probeTargetOf(leader), groupKeyOf(leader)});
    // When nothing has been parsed, a single typed target is scanned with an empty group key.
    if (targets.isEmpty()) {
        if (const auto typed = probeTarget())
            targets.append({*typed, QString()});
    }
    return targets;
}

ServerIntake::BaseConfig ServerIntake::resolveBase() const
{
    const QString link = trimField(m_linkField->text());
    // A vless link in the field takes precedence over the stored config, even if it has not been
    // parsed yet. An unparseable link is an error and does not fall back to the fields.
    if (link.startsWith(kVlessScheme)) {
        if (auto parsed = parseFirst(link).config)
            return {std::move(parsed), std::nullopt};
        return {std::nullopt, tr("No valid vless:// link found")};
    }
    if (m_config)
        return {m_config, std::nullopt};
    const QString domain = trimField(m_domainField->text());
    const QString uuid = trimField(m_uuidField->text());
    if (!domain.isEmpty() && !uuid.isEmpty()) {
        VlessConfig fromFields;
        fromFields.uuid = uuid;
        fromFields.port = m_port;
        fromFields.domain = domain;
        const QString path = trimField(m_pathField->text());
        fromFields.path = ProbeTarget::pathOf(path);
        return {fromFields, std::nullopt};
    }
    return {std::nullopt, tr("No config loaded — paste a VLESS link first.")};
}

std::optional<VlessConfig> ServerIntake::linkInUse() const
{
    // With only typed fields and no link, there is no link in use, so linkUuid and linkPath return
    // empty.
    if (!m_config && !trimField(m_linkField->text()).startsWith(kVlessScheme))
        return std::nullopt;
    return resolveBase().config;
}

QString ServerIntake::linkUuid() const
{
    const auto link = linkInUse();
    return link ? link->uuid : QString();
}

QString ServerIntake::linkPath() const
{
    const auto link = linkInUse();
    return link ? link->path : QString();
}

void ServerIntake::toggleConfigOpen()
{
    m_configOpen = !m_configOpen;
    emit changed();
}

void ServerIntake::onLinkChanged(const QString &text)
{
    // Every edit restarts the wait, and text that stops looking like a link cancels a parse that
    // is still pending.
    m_linkDebounce.stop();
    const QString trimmed = trimField(text);
    if (trimmed.startsWith(kVlessScheme)) {
        m_pendingParse = trimmed;
        m_linkDebounce.start();
    }
}

void ServerIntake::onDomainChanged()
{
    // The trimmed domain is compared, so extra spaces alone do not drop the links; parseLink
    // relies on this.
    if (!m_configs.isEmpty() && trimField(m_domainField->text()) != m_configs.first().domain) {
        m_configs.clear();
        syncLeaders();
        emit linksDropped();
    }
    emit changed();
}

void ServerIntake::setHint(std::function<QString()> wording, bool ok)
{
    const QString text = wording();
    // The wording is kept so that retranslate can rebuild the same hint in another language.
    m_hintWording = std::move(wording);
    // The same outcome twice in a row is told once.
    const bool news = m_parseHint != text || m_parseHintOk != ok;
    m_parseHint = text;
    m_parseHintOk = ok;
    emit changed();
    if (news)
        emit toast(ok ? tr("Config parsed") : text);
}

void ServerIntake::retranslate()
{
    // Only a hint already shown is worded again, and no toast is raised for it.
    if (m_parseHint && m_hintWording)
        m_parseHint = m_hintWording();
    emit changed();
}

void ServerIntake::syncLeaders()
{
    QList<GroupLeaderView> rows;
    for (const VlessConfig &c : groupLeaders())
        rows.append({c.name, c.domain, groupKeyOf(c)});
    m_leadersModel->sync(rows);
}

void ServerIntake::parseLink(const QString &rawText)
{
    const QString text = trimField(rawText);
    if (text.isEmpty())
        return;
    // Only the first link decides whether the paste is valid, and parseAll then collects every
    // config.
    const FirstParse first = parseFirst(text);
    if (!first.config) {
        setHint([] { return tr("No valid vless:// link found."); }, false);
        return;
    }
    const VlessConfig link = *first.config;
    m_config = link;
    m_configs = parseAll(text);
    m_port = link.port;
    syncLeaders();
    emit linksParsed();
    // Setting the domain runs the domain listener, which keeps the new links
    // while the trimmed domain still equals the first link's.
    m_domainField->setText(link.domain);
    m_uuidField->setText(link.uuid);
    m_pathField->setText(link.path);

    // The name goes in last, by one arg() call: a "%2" inside it stays as written.
    const QString name = link.name;
    const int candidates = first.candidates;
    const int configs = int(m_configs.size());
    const int leaders = int(groupLeaders().size());
    // The lambda captures values, not members, so later calls to retranslate word the same parse.
    // For example, 4 configs with 2 leaders reads "4 configs · 2 servers".
    auto hint = [name, candidates, configs, leaders] {
        if (configs < 2)
            return candidates >= 2 ? tr("Parsed VLESS: %1  ·  used the first of %n links", nullptr, candidates).arg(name)
                                   : tr("Parsed VLESS: %1").arg(name);
        return leaders == 1 ? tr("Parsed VLESS: %1  ·  %n configs · same server", nullptr, configs).arg(name)
                            : tr("Parsed VLESS: %1  ·  %n configs · %2 servers", nullptr, configs)
                                  .arg(name, QString::number(leaders));
    };
    // The subnet is taken from the field as it currently is, because the link does not carry one.
    m_prefs.merge({
        {"domain", link.domain.toStdString()},
        {"uuid", link.uuid.toStdString()},
        {"path", link.path.toStdString()},
        {"subnet", trimField(m_subnetField->text()).toStdString()},
        {"port", link.port},
        {"name", storedName(link.name).toStdString()},
    });
    setHint(hint, true);
}

void ServerIntake::pasteFromClipboard()
{
    // The task is started and not awaited; it finishes when the clipboard read completes.
    pasteFromClipboardTask();
}

QCoro::Task<> ServerIntake::pasteFromClipboardTask()
{
    QPointer<ServerIntake> self(this);
    auto read = m_clipboard.readText();
    const std::optional<QString> clipboard = co_await read;
    // The intake may be gone once the clipboard read returns.
    if (!self)
        co_return;
    const QString text = trimField(clipboard.value_or(QString()));
    if (text.startsWith(kVlessScheme)) {
        m_linkField->setText(text); // from code: starts no debounce
        parseLink(text);
    } else if (!text.isEmpty()) {
        // Text that is not a link is still put in the field, so the user can see what was pasted.
        m_linkField->setText(text);
        setHint([] { return tr("Clipboard does not contain a vless:// link."); }, false);
    } else {
        setHint([] { return tr("Clipboard is empty or unreadable — paste the link in the field below."); }, false);
    }
}

} // namespace mosswick
