#include "app/controller.h"

namespace mosswick {

AppController::AppController(ProbeEngine &probeEngine, PrefsStore prefs, Clipboard &clipboard, SubnetScan scan,
                             AppTimings timings, QObject *parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
    , m_timings(timings)
    , m_intake(new ServerIntake(m_prefs, clipboard, m_timings, this))
    , m_session(new ScanSession(*m_intake, std::move(scan), m_timings, this))
    , m_builder(new ConfigBuilder(m_prefs, clipboard, probeEngine, *m_intake, *m_session, m_timings, this))
    , m_appearance(new Appearance(m_prefs, this))
    , m_phone(new PhonePanel(*m_intake, this))
{
    const Json stored = m_prefs.read();
    m_intake->load(stored);
    m_appearance->load(stored);
    m_builder->load(stored);

    connect(m_intake, &ServerIntake::toast, this, &AppController::toast);
    connect(m_session, &ScanSession::toast, this, &AppController::toast);
    connect(m_builder, &ConfigBuilder::toast, this, &AppController::toast);
}

} // namespace mosswick
