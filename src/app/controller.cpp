#include "app/controller.h"

namespace mosswick {

AppController::AppController(ProbeEngine &probeEngine, PrefsStore prefs, Clipboard &clipboard, SubnetScan scan,
                             AppTimings timings, QObject *parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_timings(timings)
    , m_intake(new ServerIntake(m_prefs, clipboard, m_timings, this))
    , m_session(new ScanSession(*m_intake, std::move(scan), m_timings, this))
    , m_builder(new ConfigBuilder(m_prefs, probeEngine, *m_intake, *m_session, m_timings, this))
    , m_copy(new CopyActions(clipboard, *m_intake, *m_session, *m_builder, m_timings, this))
    , m_appearance(new Appearance(m_prefs, this))
    , m_runHistory(new RunHistory(*m_intake, probeEngine, this))
    , m_routeWarning(new RouteWarning(this))
    , m_phone(new PhonePanel(*m_intake, this))
    , m_language(new UiLanguage(m_prefs, this))
    , m_ports(new PortSetting(m_prefs, *m_intake, this))
    , m_tuning(new ScanTuning(m_prefs, this))
{
    m_session->setMeasuring(&probeEngine, m_tuning);
    m_session->setStartGate([this](const QString &subnet, int port) {
        if (!m_ports->acceptable()) {
            emit toast(m_ports->error());
            return false;
        }
        return m_routeWarning->allowsScan(subnet, m_ports->ports().value(0, port));
    });
    m_session->setPorts([this] { return m_ports->ports(); });
    connect(m_routeWarning, &RouteWarning::startRequested, m_session, &ScanSession::toggleScan);
    const Json stored = m_prefs.read();
    m_intake->load(stored);
    m_appearance->load(stored);
    m_builder->load(stored);
    m_ports->load(stored);
    m_tuning->load(stored);

    connect(m_intake, &ServerIntake::toast, this, &AppController::toast);
    connect(m_session, &ScanSession::toast, this, &AppController::toast);
    connect(m_builder, &ConfigBuilder::toast, this, &AppController::toast);
    connect(m_copy, &CopyActions::toast, this, &AppController::toast);
    connect(m_runHistory, &RunHistory::toast, this, &AppController::toast);
    connect(m_language, &UiLanguage::changed, this, &AppController::retranslate);
    // A scan that ends has just been handed to the history: list it.
    connect(m_session, &ScanSession::stateChanged, m_runHistory, [this, wasScanning = false]() mutable {
        // The range a scan took is the one the next start offers, typed or pasted.
        if (!wasScanning && m_session->scanning())
            m_prefs.merge({{"subnet", trimField(m_intake->subnetField()->text()).toStdString()}});
        if (wasScanning && !m_session->scanning())
            m_runHistory->refresh();
        wasScanning = m_session->scanning();
    });
}

void AppController::retranslate()
{
    m_intake->retranslate();
    m_session->retranslate();
    m_runHistory->retranslate();
    m_phone->retranslate();
    // These word their texts on read.
    emit m_builder->changed();
    emit m_routeWarning->changed();
}

} // namespace mosswick
