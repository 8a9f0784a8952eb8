#pragma once
// On a terminal, a run that takes longer than half a second shows its progress on stderr as the
// window's status bar does, with a bar.

#include "instruments/waveforms.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>

namespace kestrovale::cli {

class ProgressBar {
  public:
    // `text` says what is being computed and how far it is ("Computing waveforms… 42 %").
    explicit ProgressBar(std::string (*text)(double fraction)) : text(text) {}

    // What a computation tells its progress, after every sample: nothing off a terminal, where
    // there is no bar to draw.
    std::function<void(double fraction)> callback() {
        if (!enabled) return {};
        return [this](double fraction) { update(fraction); };
    }
    void finish() {
        if (shownLength > 0) std::cerr << '\r' << std::string(shownLength, ' ') << '\r' << std::flush;
        shownLength = 0;
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr int width = 40;

    void update(double fraction) {
        const auto now = Clock::now();
        if (now - start < std::chrono::duration<double>(progressDelay) || now - lastDrawn < std::chrono::milliseconds(100))
            return;
        lastDrawn = now;
        const int filled = std::clamp(int(fraction * width), 0, width);
        const std::string line =
            text(fraction) + "  [" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
        std::cerr << '\r' << line << std::flush;
        shownLength = std::max(shownLength, line.size());
    }

    std::string (*text)(double fraction);
    const bool enabled = ::isatty(STDERR_FILENO) == 1;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn;
    std::size_t shownLength = 0;
};

} // namespace kestrovale::cli
