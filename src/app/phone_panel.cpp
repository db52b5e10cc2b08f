#include "app/phone_panel.h"

#include "app/server_intake.h"
#include "app/text_holder.h"

#include "history/history_location.h"
#include "serve/access_token.h"
#include "serve/subscription_server.h"
#include "serve/subscription_url.h"
#include "serve/watcher.h"

#include <QLocale>

namespace mosswick {

namespace {

// The subnet field's /24 ("a.b.c"), .1 to .254; nothing for anything else
// (the field refuses other text before a scan anyway).
AddressSequence subnetAddresses(const QStringList &ranges)
{
    QStringList addresses;
    for (QString range : ranges) {
        if (range.endsWith(u'.'))
            range.chop(1); // the field takes "a.b.c." too
        if (range.split(u'.').size() != 3)
            continue;
        for (int host = 1; host <= 254; ++host)
            addresses << range + u'.' + QString::number(host);
    }
    return AddressSequence::of(addresses);
}

} // namespace

PhonePanel::PhonePanel(ServerIntake &intake, QObject *parent)
    : QObject(parent)
    , m_intake(intake)
    , m_port(serve::kDefaultPort)
{
    m_statusWording = [] { return tr("Not serving"); };
    m_status = m_statusWording();
}

PhonePanel::~PhonePanel()
{
    stop();
}

void PhonePanel::setStatus(std::function<QString()> wording)
{
    m_status = wording();
    m_statusWording = std::move(wording);
    emit changed();
}

void PhonePanel::retranslate()
{
    m_status = m_statusWording();
    emit changed();
}

void PhonePanel::start(bool network)
{
    stop();
    const QList<VlessConfig> configs = m_intake.configs();
    if (configs.isEmpty()) {
        setStatus([] { return tr("Paste your vless:// link first"); });
        return;
    }
    QString error;
    const std::optional<QByteArray> token = serve::loadOrCreateToken(serve::defaultTokenPath(), false, &error);
    if (!token) {
        setStatus([error] { return error; }); // the token file's own words
        return;
    }
    const QHostAddress listen(network ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost);
    m_onNetwork = network;
    const QList<QHostAddress> hosts = serve::reachableAt(listen);
    const QHostAddress host = hosts.isEmpty() ? QHostAddress(QHostAddress::LocalHost) : hosts.first();
    m_url = serve::subscriptionUrl(host, m_port, *token);
    m_server = std::make_unique<serve::SubscriptionServer>(*token);
    if (!m_server->listen(listen, m_port, &error)) {
        m_server.reset();
        // A running `serve` (the user service) holds the port: it serves
        // the same token, so its URL is this one.
        m_heldElsewhere = true;
        m_served.clear();
        m_lastChecked.clear();
        setStatus([] { return tr("mosswick-scan serve is running on this computer and serves this URL"); });
        return;
    }
    serve::WatchSettings settings;
    settings.historyPath = history::defaultHistoryPath();
    settings.expandRanges = subnetAddresses;
    QList<serve::WatchedServer> servers;
    const QString subnet = m_intake.subnetField()->text().trimmed();
    for (const VlessConfig &config : configs)
        servers << serve::WatchedServer{config, subnet.isEmpty() ? QStringList() : QStringList{subnet}};
    m_watcher = std::make_unique<serve::Watcher>(servers, settings);
    connect(m_watcher.get(), &serve::Watcher::refreshed, this, &PhonePanel::refreshed);
    m_url = serve::subscriptionUrl(host, m_server->port(), *token);
    setStatus([] { return tr("Checking addresses…"); });
    m_watcher->start();
}

void PhonePanel::stop()
{
    const bool wasRunning = running();
    m_watcher.reset(); // ends a period in flight first
    m_server.reset();
    m_heldElsewhere = false;
    m_served.clear();
    m_lastChecked.clear();
    if (wasRunning)
        setStatus([] { return tr("Not serving"); });
}

void PhonePanel::refreshed()
{
    m_server->setDocuments(m_watcher->documents());
    m_served.clear();
    for (const serve::ServedLink &link : m_watcher->servedLinks()) {
        int delay = 0;
        for (int i = 0; i < m_watcher->serverCount(); ++i)
            for (const serve::ServedAddress &a : m_watcher->served(i))
                if (a.ip == link.ip)
                    delay = a.delayMs;
        m_served << tr("%1 · %2 ms").arg(link.ip).arg(delay);
    }
    m_lastChecked = QLocale().toString(m_watcher->lastPeriod().toLocalTime().time(), QLocale::ShortFormat);
    const int served = int(m_served.size());
    setStatus([served] {
        return served == 0 ? tr("No clean address yet: scan your subnet first")
                           : tr("Serving %n address(es)", nullptr, served);
    });
}

} // namespace mosswick
