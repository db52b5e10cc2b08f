#pragma once

// Makes the application core's types known to QML by name, so views can
// declare typed `required property AppController controller` inputs. The
// objects are created and owned by C++.

#include "app/controller.h"
#include "app/text_holder.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct AppControllerForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::AppController)
    QML_NAMED_ELEMENT(AppController)
    QML_UNCREATABLE("Created once at start-up and handed to the root view.")
};

struct ServerIntakeForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ServerIntake)
    QML_NAMED_ELEMENT(ServerIntake)
    QML_UNCREATABLE("Owned by AppController.")
};

struct ScanSessionForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ScanSession)
    QML_NAMED_ELEMENT(ScanSession)
    QML_UNCREATABLE("Owned by AppController.")
};

struct PhonePanelForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::PhonePanel)
    QML_NAMED_ELEMENT(PhonePanel)
    QML_UNCREATABLE("Owned by AppController.")
};

struct ConfigBuilderForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ConfigBuilder)
    QML_NAMED_ELEMENT(ConfigBuilder)
    QML_UNCREATABLE("Owned by AppController.")
};

struct CopyActionsForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::CopyActions)
    QML_NAMED_ELEMENT(CopyActions)
    QML_UNCREATABLE("Owned by AppController.")
};

// Read-only intervals for the views' own timers: `controller.timings.toastMs`.
struct AppTimingsForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::AppTimings)
    QML_VALUE_TYPE(appTimings)
    QML_UNCREATABLE("Handed to AppController at start-up.")
};

struct AppearanceForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::Appearance)
    QML_NAMED_ELEMENT(Appearance)
    QML_UNCREATABLE("Owned by AppController.")
};

struct RouteWarningForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::RouteWarning)
    QML_NAMED_ELEMENT(RouteWarning)
    QML_UNCREATABLE("Owned by AppController.")
};

struct ResultsModelForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ResultsModel)
    QML_NAMED_ELEMENT(ResultsModel)
    QML_UNCREATABLE("Owned by AppController.")
};

struct ConfigRowsModelForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ConfigRowsModel)
    QML_NAMED_ELEMENT(ConfigRowsModel)
    QML_UNCREATABLE("Owned by AppController.")
};

struct GroupLeadersModelForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::GroupLeadersModel)
    QML_NAMED_ELEMENT(GroupLeadersModel)
    QML_UNCREATABLE("Owned by AppController.")
};

struct FailureSummaryForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::FailureSummary)
    QML_NAMED_ELEMENT(FailureSummary)
    QML_UNCREATABLE("Owned by AppController.")
};

struct TextHolderForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::TextHolder)
    QML_NAMED_ELEMENT(TextHolder)
    QML_UNCREATABLE("Owned by AppController.")
};

} // namespace mosswick
