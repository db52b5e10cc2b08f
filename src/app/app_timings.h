#pragma once

// Every interval of the app's parts in one place. The defaults are the
// window's own; tests hand in shorter ones and wait for the signals that
// follow rather than for time.

#include <QObject>

#include <chrono>

namespace mosswick {

using Millis = std::chrono::milliseconds;

struct AppTimings {
    Q_GADGET
    // The intervals of timers that live in the views.
    Q_PROPERTY(int toastMs READ toastMs CONSTANT)
    Q_PROPERTY(int stepperHoldMs READ stepperHoldMs CONSTANT)
    Q_PROPERTY(int stepperRepeatMs READ stepperRepeatMs CONSTANT)

public:
    Millis linkDebounce{450};     // typing in the link field rests this long before a parse
    Millis progressThrottle{90};  // at most one progress notification per this
    Millis copiedIpHold{1200};    // the "copied" mark on an address
    Millis copiedRowHold{1400};   // ... on a config row
    Millis generatedHold{1400};   // ... on "Generate & copy"
    Millis deltaHold{1900};       // a re-test's faster/slower figures
    Millis builderSaveDelay{250}; // the builder's count and mode, after the last change
    Millis toast{1800};           // a message, after the last one
    Millis stepperHold{350};      // a held count key, before it repeats
    Millis stepperRepeat{70};     // ... and between repeats

    int toastMs() const { return int(toast.count()); }
    int stepperHoldMs() const { return int(stepperHold.count()); }
    int stepperRepeatMs() const { return int(stepperRepeat.count()); }
};

} // namespace mosswick
