#pragma once
// What the program asks of the operating system beyond drawing. The window's backend implements
// it; tests use a fake with a clock they move by hand.

#include <string>

namespace kestrovale {

// One-shot timers whose expiry only asks for a frame.
enum TimerId { TooltipTimer = 1, StatusTimer = 2 };

class Platform {
public:
    virtual ~Platform() = default;
    // Seconds on a monotonic clock.
    virtual double now() = 0;
    virtual void startTimer(TimerId id, int milliseconds) = 0;
    // An error box captioned "Kestrovale".
    virtual void showError(const std::string& text) = 0;
};

} // namespace kestrovale
