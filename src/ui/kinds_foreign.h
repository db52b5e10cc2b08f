#pragma once

// The app's view enums by name in QML: `chip.kind === ChipKind.Dead`.

#include "app/view_kinds.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

struct ScanStatusForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ScanStatuses)
    QML_NAMED_ELEMENT(ScanStatus)
    QML_UNCREATABLE("An enum.")
};

struct ChipKindForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::ChipKinds)
    QML_NAMED_ELEMENT(ChipKind)
    QML_UNCREATABLE("An enum.")
};

struct SpeedStateForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::SpeedStates)
    QML_NAMED_ELEMENT(SpeedState)
    QML_UNCREATABLE("An enum.")
};

struct BuildModeForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::BuildModes)
    QML_NAMED_ELEMENT(BuildMode)
    QML_UNCREATABLE("An enum.")
};

struct PresetForeign
{
    Q_GADGET
    QML_FOREIGN(mosswick::Presets)
    QML_NAMED_ELEMENT(Preset)
    QML_UNCREATABLE("An enum.")
};

} // namespace mosswick
