/*
 * Builds the three bodies the subscription server hands out from the served links: the share links
 * one per line, the same text in base64, and a JSON client configuration for the single best link.
 * servedLink renames each config with its slot before building its link, and
 * SubscriptionDocuments::of joins the pieces, leaving the JSON empty when no best link is given.
 */
#include "serve/subscription_documents.h"

#include "engine/server_name.h"
#include "engine/vless_parser.h"

#include <nlohmann/json.hpp>

namespace mosswick::serve {

QString servedLinkName(const VlessConfig &config, int rank)
{
    // A config named "home" in slot 2 gives "home #2".
    return config.name + QStringLiteral(" #") + QString::number(rank);
}

QString servedLink(const ServedLink &link)
{
    VlessConfig named = link.config;
    named.name = servedLinkName(link.config, link.rank);
    return buildConfigLink(named, link.ip);
}

QByteArray v2rayClientConfig(const ServedLink &link)
{
    using json = nlohmann::ordered_json;
    const VlessConfig &c = link.config;
    // When serverNameOnWire gives no value, the domain itself is used, both as the TLS server name
    // and as the WebSocket Host header.
    const std::string name = serverNameOnWire(c.domain).value_or(c.domain).toStdString();
    // The path always leaves with a leading slash: "ws" becomes "/ws", while "/ws" stays as it is.
    const std::string path = (c.path.startsWith(u'/') ? c.path : u'/' + c.path).toStdString();
    json config = {
        {"log", {{"loglevel", "warning"}}},
        {"inbounds",
         json::array({
             {{"tag", "socks"}, {"listen", "127.0.0.1"}, {"port", kClientSocksPort}, {"protocol", "socks"},
              {"settings", {{"udp", true}}}},
             {{"tag", "http"}, {"listen", "127.0.0.1"}, {"port", kClientHttpPort}, {"protocol", "http"}},
         })},
        {"outbounds",
         json::array({
             {{"tag", "proxy"},
              {"protocol", "vless"},
              {"settings",
               {{"vnext", json::array({{{"address", link.ip.toStdString()},
                                        {"port", c.port},
                                        {"users", json::array({{{"id", c.uuid.toStdString()}, {"encryption", "none"}}})}}})}}},
              {"streamSettings",
               {{"network", "ws"},
                {"security", "tls"},
                {"tlsSettings", {{"serverName", name}, {"alpn", json::array({"http/1.1"})}}},
                {"wsSettings", {{"path", path}, {"headers", {{"Host", name}}}}}}}},
         })},
    };
    return QByteArray::fromStdString(config.dump(2)) + '\n';
}

SubscriptionDocuments SubscriptionDocuments::of(const QList<ServedLink> &served, const ServedLink *best, int updateHours)
{
    SubscriptionDocuments docs;
    for (const ServedLink &link : served)
        docs.links += servedLink(link).toUtf8() + '\n';
    docs.subscription = docs.links.toBase64();
    if (best)
        docs.v2rayJson = v2rayClientConfig(*best);
    // An updateHours of zero or below is raised to 1.
    docs.updateHours = std::max(1, updateHours);
    return docs;
}

} // namespace mosswick::serve
