#pragma once
// The status bar along the bottom: the simulator's error, short messages, the active tool's hint,
// and on the right the measurement mode, the run state and the zoom.

#include <string>

namespace kestrovale {

struct App;
class Gfx;

enum class StatusTone { Primary, Secondary, Danger };

struct StatusLine {
    std::string text;
    StatusTone tone = StatusTone::Primary;
};

// The left message: the progress of a long waveforms computation, else the simulator's error,
// else a fresh status message, else the tool hint.
StatusLine statusBarMessage(const App& app, double now);
std::string toolHint(int tool);
// "Warning: Newton iteration did not converge …" in the interface language.
const char* nonConvergenceWarning();

void paintStatusBar(App& app, Gfx& gfx);

} // namespace kestrovale
