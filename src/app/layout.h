#pragma once

namespace kestrovale {

struct App;

// Recomputes the window areas from the client size: toolbar on top, palette on the left, the
// canvas with the oscilloscope strip below it, the status bar at the bottom; or a view of results
// (Waveforms, frequency response) in place of the middle three.
void layoutWindow(App& app);

} // namespace kestrovale
