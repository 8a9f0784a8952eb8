#pragma once
// Short messages in the status line: what a command did, or why it could not. Every part of the
// window may leave one; the status bar shows it for a while.

#include <string>

namespace kestrovale {

struct App;

// How long a status message stays, in seconds.
constexpr double statusMessageSeconds = 5;

struct StatusMessage {
    std::string text;
    bool isWarning = false;
    double time = -1e9; // seconds on the platform clock
};

// Shows `text` for five seconds; warnings are drawn in the danger colour.
void showStatus(App& app, std::string text, bool isWarning = false);

} // namespace kestrovale
