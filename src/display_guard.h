#pragma once

namespace mosswick {

// Held while the window's application object is created. Qt aborts with a
// core dump and a screenful of text when no display can be opened; under the
// guard that becomes one line on stderr and exit status 1. Messages logged
// meanwhile are held back and passed on once the guard ends.
class DisplayGuard
{
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;
};

} // namespace mosswick
