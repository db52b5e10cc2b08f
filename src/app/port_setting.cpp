#include "app/port_setting.h"

#include "app/server_intake.h"
#include "engine/port_list.h"

namespace mosswick {

namespace {

constexpr const char kKey[] = "ports";

} // namespace

PortSetting::PortSetting(const PrefsStore &prefs, const ServerIntake &intake, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_intake(intake)
{
    connect(&intake, &ServerIntake::changed, this, &PortSetting::placeholderChanged);
}

void PortSetting::load(const Json &stored)
{
    const auto saved = stored.find(kKey);
    if (saved == stored.end() || !saved->is_string())
        return;
    const QString text = QString::fromStdString(saved->get<std::string>());
    if (read(text)) {
        m_text = text;
        emit changed();
    } else {
        read({});
    }
}

void PortSetting::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (read(text))
        m_prefs.merge({{kKey, text.trimmed().toStdString()}});
    emit changed();
}

QString PortSetting::placeholder() const
{
    return QString::number(m_intake.port());
}

bool PortSetting::read(const QString &text)
{
    m_ports.clear();
    m_error.clear();
    const QString list = text.trimmed();
    if (list.isEmpty())
        return true;
    const PortList parsed = parsePortList(list);
    switch (parsed.error) {
    case PortList::Error::none:
        m_ports = parsed.ports;
        return true;
    case PortList::Error::tooMany:
        m_error = tr("Ports: at most %1, not %2").arg(kMostPorts).arg(parsed.count);
        break;
    case PortList::Error::notAPort:
        m_error = tr("Ports: “%1” is not a port. Write ports from 1 to 65535 joined by commas, like 443,2053,8443")
                      .arg(parsed.piece);
        break;
    case PortList::Error::twice:
        m_error = tr("Ports: %1 is named twice").arg(parsed.port);
        break;
    }
    return false;
}

} // namespace mosswick
