#pragma once

// AppController: the root the window is given. It owns the application's
// five parts and nothing else; each screen binds to the part it shows:
//   intake      the server: link field, fields, parse hint, server groups
//   session     the scan: status, progress, results, failure summary
//   builder     the config builder and its re-tests
//   copy        copying addresses and links to the clipboard
//   appearance  the effect flags, presets and frame-rate cap
//
// Asynchronous actions are QCoro tasks named `<action>Task`; the Q_INVOKABLE
// action of the same name without the suffix starts the task for the views.

#include "app/app_timings.h"
#include "app/appearance.h"
#include "app/config_builder.h"
#include "app/copy_actions.h"
#include "app/run_history.h"
#include "app/route_warning.h"
#include "app/phone_panel.h"
#include "app/port_setting.h"
#include "app/scan_session.h"
#include "app/scan_tuning.h"
#include "app/server_intake.h"
#include "app/ui_language.h"

#include <QObject>

namespace mosswick {

class AppController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(mosswick::ServerIntake *intake READ intake CONSTANT)
    Q_PROPERTY(mosswick::ScanSession *session READ session CONSTANT)
    Q_PROPERTY(mosswick::ConfigBuilder *builder READ builder CONSTANT)
    Q_PROPERTY(mosswick::CopyActions *copy READ copy CONSTANT)
    Q_PROPERTY(mosswick::Appearance *appearance READ appearance CONSTANT)
    // The history page: past runs of the loaded server and the re-check.
    Q_PROPERTY(mosswick::RunHistory *runHistory READ runHistory CONSTANT)
    // The warning before a scan through a VPN or other tunnel.
    Q_PROPERTY(mosswick::RouteWarning *routeWarning READ routeWarning CONSTANT)
    Q_PROPERTY(mosswick::PhonePanel *phone READ phone CONSTANT)
    // The window's language (the settings' choice).
    Q_PROPERTY(mosswick::UiLanguage *language READ language CONSTANT)
    // The ports each address of a scan is probed on (settings page).
    Q_PROPERTY(mosswick::PortSetting *ports READ ports CONSTANT)
    // Extra rounds, the speed test and the list's order.
    Q_PROPERTY(mosswick::ScanTuning *tuning READ tuning CONSTANT)
    // The intervals of the views' own timers (toast, held keys).
    Q_PROPERTY(mosswick::AppTimings timings READ timings CONSTANT)

public:
    // Reads the preferences: the fields, the effects and the builder's settings.
    AppController(ProbeEngine &probeEngine, PrefsStore prefs, Clipboard &clipboard,
                  SubnetScan scan = scanRangeOnEngine, AppTimings timings = {}, QObject *parent = nullptr);

    const PrefsStore &prefs() const { return m_prefs; }
    ServerIntake *intake() const { return m_intake; }
    ScanSession *session() const { return m_session; }
    ConfigBuilder *builder() const { return m_builder; }
    CopyActions *copy() const { return m_copy; }
    Appearance *appearance() const { return m_appearance; }
    RunHistory *runHistory() const { return m_runHistory; }
    RouteWarning *routeWarning() const { return m_routeWarning; }
    PhonePanel *phone() const { return m_phone; }
    UiLanguage *language() const { return m_language; }
    PortSetting *ports() const { return m_ports; }
    ScanTuning *tuning() const { return m_tuning; }
    const AppTimings &timings() const { return m_timings; }

signals:
    // A short message for the home page, from any part; nothing shows while
    // no view listens.
    void toast(const QString &message);

private:
    PrefsStore m_prefs;
    AppTimings m_timings;
    ServerIntake *m_intake;
    ScanSession *m_session;
    ConfigBuilder *m_builder;
    CopyActions *m_copy;
    Appearance *m_appearance;
    RunHistory *m_runHistory;
    RouteWarning *m_routeWarning;
    PhonePanel *m_phone;
    UiLanguage *m_language;

    // After a language switch: every part words its texts again and says so.
    void retranslate();
    PortSetting *m_ports;
    ScanTuning *m_tuning;
};

} // namespace mosswick
