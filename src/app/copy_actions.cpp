#include "app/copy_actions.h"

#include "engine/vless_parser.h"

#include <QPointer>

namespace mosswick {

CopyActions::CopyActions(Clipboard &clipboard, const ServerIntake &intake, const ScanSession &session,
                         const ConfigBuilder &builder, const AppTimings &timings, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_intake(intake)
    , m_session(session)
    , m_builder(builder)
    , m_timings(timings)
{
}

QCoro::Task<bool> CopyActions::copyTextTask(QString text, std::optional<QString> message)
{
    QPointer<CopyActions> self(this);
    auto write = m_clipboard.writeText(text);
    const bool written = co_await write;
    if (!self || !written)
        co_return false;
    if (message)
        emit toast(*message);
    co_return true;
}

void CopyActions::copyIp(const QString &ip, const QString &toast)
{
    copyIpTask(ip, toast);
}

QCoro::Task<> CopyActions::copyIpTask(QString ip, QString toastText)
{
    auto copy = copyTextTask(ip);
    const bool written = co_await copy; // never inside a condition: g++ 12 miscompiles that
    if (!written)
        co_return;
    if (!toastText.isEmpty())
        emit toast(toastText);
    m_copiedIp = ip;
    emit copiedIpChanged();
    scheduleFeedbackReset(QStringLiteral("ip"), m_timings.copiedIpHold, [this] {
        m_copiedIp.reset();
        emit copiedIpChanged();
    });
}

void CopyActions::copyTop5()
{
    copyTop5Task();
}

QCoro::Task<> CopyActions::copyTop5Task()
{
    QStringList ips;
    for (const ScanResult &r : m_session.results().mid(0, 5))
        ips.append(r.ip);
    if (ips.isEmpty()) {
        emit toast(tr("No clean IPs yet"));
        co_return;
    }
    auto copy = copyTextTask(ips.join(u'\n'));
    const bool written = co_await copy;
    if (!written)
        co_return;
    emit toast(tr("Top %n IPs copied", nullptr, int(ips.size())));
}

std::optional<QStringList> CopyActions::buildLinks(const QStringList &addresses)
{
    const ServerIntake::BaseConfig base = m_intake.resolveBase();
    if (!base.config) {
        emit toast(*base.message);
        return std::nullopt;
    }
    QStringList links;
    for (const QString &address : addresses)
        links.append(buildConfigLink(*base.config, address));
    return links;
}

std::optional<QStringList> CopyActions::linksForRows(const QList<ConfigRow> &rows)
{
    const QList<VlessConfig> &configs = m_intake.configs();
    if (configs.size() < 2) {
        QStringList addresses;
        for (const ConfigRow &row : rows)
            if (row.ip)
                addresses.append(*row.ip);
        return buildLinks(addresses);
    }
    // Several pasted links: each row's link is built from its own pasted link.
    QStringList links;
    for (const ConfigRow &row : rows)
        if (row.ip)
            links.append(buildConfigLink(configs.at(row.configIndex), *row.ip));
    return links;
}

QString CopyActions::rowLink(int index)
{
    const QList<ConfigRow> &rows = m_builder.rows();
    if (index < 0 || index >= rows.size() || !rows.at(index).ip)
        return {};
    const auto links = linksForRows({rows.at(index)});
    return links && !links->isEmpty() ? links->first() : QString();
}

void CopyActions::copyRowConfig(int index)
{
    copyRowConfigTask(index);
}

QCoro::Task<> CopyActions::copyRowConfigTask(int index)
{
    const QList<ConfigRow> &rows = m_builder.rows();
    if (index < 0 || index >= rows.size() || !rows.at(index).ip)
        co_return;
    const auto links = linksForRows({rows.at(index)});
    if (!links || links->isEmpty())
        co_return;
    auto copy = copyTextTask(links->first(), tr("Copied: Config #%1").arg(index + 1));
    const bool written = co_await copy;
    if (!written)
        co_return;
    m_copiedRow = index;
    emit copiedRowChanged();
    scheduleFeedbackReset(QStringLiteral("row"), m_timings.copiedRowHold, [this] {
        m_copiedRow.reset();
        emit copiedRowChanged();
    });
}

void CopyActions::generateAndCopy()
{
    generateAndCopyTask();
}

QCoro::Task<> CopyActions::generateAndCopyTask()
{
    QList<ConfigRow> withAddress;
    for (const ConfigRow &row : m_builder.rows())
        if (row.ip)
            withAddress.append(row);
    if (withAddress.isEmpty()) {
        emit toast(tr("No clean IPs to generate configs from"));
        co_return;
    }
    const auto links = linksForRows(withAddress);
    if (!links)
        co_return;
    m_generatedText = links->join(u'\n');
    auto copy = copyTextTask(*m_generatedText);
    const bool written = co_await copy;
    if (!written) {
        emit generatedTextChanged(); // shown even though nothing was copied
        co_return;
    }
    emit toast(tr("%n configs copied", nullptr, int(links->size())));
    emit generatedTextChanged();
    scheduleFeedbackReset(QStringLiteral("gen"), m_timings.generatedHold, [] {});
}

void CopyActions::scheduleFeedbackReset(const QString &key, Millis hold, std::function<void()> reset)
{
    delete m_feedbackTimers.take(key);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, key, timer, reset = std::move(reset)] {
        m_feedbackTimers.remove(key);
        timer->deleteLater();
        reset();
    });
    m_feedbackTimers.insert(key, timer);
    timer->start(hold);
}

} // namespace mosswick
