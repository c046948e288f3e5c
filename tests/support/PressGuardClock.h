#pragma once
// The press guard's clock for a test of double clicks: set while it lives (pictures of earlier presses forgotten),
// moved on by hand.
#include "shared/widgets/PressGuard.h"

namespace testsupport {

struct PressGuardClock {
    qint64 ms = 1000000;
    PressGuardClock() {
        app::PressGuard::setClock([this] { return ms; });
    }
    ~PressGuardClock() { app::PressGuard::setClock({}); }
    PressGuardClock(const PressGuardClock &) = delete;
    PressGuardClock &operator=(const PressGuardClock &) = delete;
    void pass(int by) { ms += by; }
};

} // namespace testsupport
