#pragma once
// The status bar along the bottom: the simulator's error, short messages, the active tool's hint,
// and on the right the measurement mode, the run state and the zoom (in the Waveforms view, how
// its mouse works). Where the window is too narrow for everything, the tool hint gives way
// first, cut after its last whole clause that fits; a message the user must read takes room from
// the measurement mode, then the zoom.

#include <string>
#include <vector>

namespace kestrovale {

struct App;
class Gfx;

enum class StatusTone { Primary, Secondary, Danger, Running, Stopped };

struct StatusLine {
    std::string text;
    StatusTone tone = StatusTone::Primary;
};

// The left message: the progress of a long waveforms computation, else the simulator's error,
// else a fresh status message, else the tool hint (none in the Waveforms view, where no tool
// works).
StatusLine statusBarMessage(const App& app, double now);
std::string toolHint(int tool);
// "Warning: Newton iteration did not converge …" in the interface language.
const char* nonConvergenceWarning();

// One text of the bar, vertically centred: the message starts at x, the others end there.
struct StatusText {
    std::string text;
    StatusTone tone = StatusTone::Secondary;
    bool bold = false;
    float x = 0;
    bool rightAligned = true;
};

// What the bar shows at its present width, texts measured with `gfx`.
std::vector<StatusText> layoutStatusBar(const App& app, Gfx& gfx, double now);
void paintStatusBar(App& app, Gfx& gfx);

} // namespace kestrovale
