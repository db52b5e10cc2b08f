#pragma once

// The window side that paces redraws. The appearance settings hand it the
// frame-rate cap; main installs the real one before the first frame.

namespace mosswick {

enum class FpsCap { max = 0, fps60 = 60, fps30 = 30 };

// The stored number as a cap: 0, 30 and 60 are caps, anything else is none.
constexpr FpsCap fpsCapFrom(long long fps)
{
    switch (fps) {
    case 30:
        return FpsCap::fps30;
    case 60:
        return FpsCap::fps60;
    default:
        return FpsCap::max;
    }
}

class FrameRateHost
{
public:
    virtual ~FrameRateHost() = default;
    // Caps redraws at the given rate from the next frame on (max: no cap).
    virtual void setFrameRateCap(FpsCap cap) = 0;
};

} // namespace mosswick
