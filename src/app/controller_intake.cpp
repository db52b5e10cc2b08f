// Link intake and server groups: from pasted text to a loaded server.

#include "app/controller.h"

#include "engine/vless_parser.h"

#include <QPointer>
#include <QSet>

namespace mosswick {

void AppController::onLinkChanged(const QString &text)
{
    m_linkDebounce.stop();
    const QString trimmed = trimField(text);
    if (trimmed.startsWith(kVlessScheme)) {
        m_pendingParse = trimmed;
        m_linkDebounce.start();
    }
}

void AppController::parseLink(const QString &rawText)
{
    const QString text = trimField(rawText);
    if (text.isEmpty())
        return;
    const FirstParse first = parseFirst(text);
    if (!first.config) {
        setHint(QStringLiteral("No valid vless:// link found."), false);
        return;
    }
    const VlessConfig link = *first.config;
    m_config = link;
    m_configs = parseAll(text);
    m_groupResults.clear();
    m_selectedGroup = 0;
    m_groupProgressLabel.clear();
    m_port = link.port;
    // Setting the domain runs the domain listener, which keeps the new links
    // while the trimmed domain still equals the first link's.
    m_domainField->setText(link.domain);
    m_uuidField->setText(link.uuid);
    m_pathField->setText(link.path);

    QString suffix;
    if (m_configs.size() < 2) {
        if (first.candidates >= 2)
            suffix = QStringLiteral("  ·  used the first of %1 links").arg(first.candidates);
    } else {
        const qsizetype leaders = groupLeaders().size();
        suffix = QStringLiteral("  ·  %1 configs").arg(m_configs.size())
            + (leaders == 1 ? QStringLiteral(" · same server") : QStringLiteral(" · %1 servers").arg(leaders));
        replaceResults({});
        onResultsChanged();
    }
    setHint(QStringLiteral("Parsed VLESS: ") + link.name + suffix, true);

    m_prefs.merge({
        {"domain", link.domain.toStdString()},
        {"uuid", link.uuid.toStdString()},
        {"path", link.path.toStdString()},
        {"subnet", trimField(m_subnetField->text()).toStdString()},
        {"port", link.port},
        {"name", link.name.toStdString()},
    });
    notify();
}

void AppController::pasteFromClipboard()
{
    pasteFromClipboardTask();
}

QCoro::Task<> AppController::pasteFromClipboardTask()
{
    QPointer<AppController> self(this);
    auto read = m_clipboard.readText();
    const std::optional<QString> clipboard = co_await read;
    if (!self)
        co_return;
    const QString text = trimField(clipboard.value_or(QString()));
    if (text.startsWith(kVlessScheme)) {
        m_linkField->setText(text); // from code: starts no debounce
        parseLink(text);
    } else if (!text.isEmpty()) {
        m_linkField->setText(text);
        setHint(QStringLiteral("Clipboard does not contain a vless:// link."), false);
    } else {
        setHint(QStringLiteral("Clipboard is empty or unreadable — paste the link in the field below."), false);
    }
}

QList<VlessConfig> AppController::groupLeaders() const
{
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

void AppController::selectGroup(int index)
{
    const QList<VlessConfig> leaders = groupLeaders();
    if (index < 0 || index >= leaders.size() || index == m_selectedGroup)
        return;
    m_selectedGroup = index;
    replaceResults(m_groupResults.value(groupKeyOf(leaders.at(index))));
    refreshRows();
    notify();
}

} // namespace mosswick
