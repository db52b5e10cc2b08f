#pragma once

// The kinds the views switch on, as enums QML reads by name (ChipKind.Dead,
// ScanStatus.Done). Each lives in a gadget of its own, so equal value names
// (a chip and a download both "Measuring") never meet.

#include <QObject>

namespace mosswick {

struct ScanStatuses {
    Q_GADGET
public:
    enum class Status { Idle, Scanning, Done, Stopped };
    Q_ENUM(Status)
};
using ScanStatus = ScanStatuses::Status;

struct ChipKinds {
    Q_GADGET
public:
    // What a builder row's chip shows: a re-test running, a dead address, an
    // address no longer among the results, or its delay.
    enum class Kind { Measuring, Dead, Stale, Latency };
    Q_ENUM(Kind)
};
using ChipKind = ChipKinds::Kind;

struct SpeedStates {
    Q_GADGET
public:
    // A row's download after its re-test: none yet, running, measured, failed.
    enum class State { None, Measuring, Measured, Failed };
    Q_ENUM(State)
};
using SpeedState = SpeedStates::State;

struct BuildModes {
    Q_GADGET
public:
    // How the builder gives configs their addresses, in the selector's order.
    enum class Mode { Top, Best, Custom };
    Q_ENUM(Mode)
};
using BuildMode = BuildModes::Mode;

struct Presets {
    Q_GADGET
public:
    // The appearance presets; Custom is any other mix of effects.
    enum class Preset { Original, Balanced, Performance, Custom };
    Q_ENUM(Preset)
};
using Preset = Presets::Preset;

} // namespace mosswick
