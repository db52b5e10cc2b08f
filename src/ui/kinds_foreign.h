#pragma once

// The app's view enums by name in QML: `chip.kind === ChipKind.Dead`. Each is
// a QML namespace taken from its gadget: enums only, no value type.

#include "app/view_kinds.h"

#include <QtQml/qqmlregistration.h>

namespace mosswick {

namespace ScanStatusForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(mosswick::ScanStatuses)
QML_NAMED_ELEMENT(ScanStatus)
} // namespace ScanStatusForeign

namespace ChipKindForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(mosswick::ChipKinds)
QML_NAMED_ELEMENT(ChipKind)
} // namespace ChipKindForeign

namespace SpeedStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(mosswick::SpeedStates)
QML_NAMED_ELEMENT(SpeedState)
} // namespace SpeedStateForeign

namespace BuildModeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(mosswick::BuildModes)
QML_NAMED_ELEMENT(BuildMode)
} // namespace BuildModeForeign

namespace PresetForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(mosswick::Presets)
QML_NAMED_ELEMENT(Preset)
} // namespace PresetForeign

} // namespace mosswick
