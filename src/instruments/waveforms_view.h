#pragma once
// The Waveforms view: the list of traces with their values at the cursor, and the plot of every
// trace against time with automatic grids, a movable cursor, zoom and panning. The data comes
// from the computation in waveforms.h.

#include "instruments/waveforms.h"
#include "model/geometry.h"

#include <vector>

namespace kestrovale {

class Gfx;

// Where the view's parts lie; the rows and their swatches as the last paint put them.
struct WaveformsLayout {
    FloatRect area{};  // the whole view: under the toolbar, above the status bar
    FloatRect strip{}; // the trace list along the top
    FloatRect plot{};
    std::vector<FloatRect> rows;
    std::vector<FloatRect> swatches;
    float uiScale = 1;
};

// The strip grows with the number of traces (at least one row); the plot fills the rest but
// for the value labels on its left and the time labels under it.
void layoutWaveforms(WaveformsLayout& layout, const Waveforms& waves, FloatRect area, float uiScale);

// The trace's value at time t, interpolated between the recorded samples around it; the first or
// last sample outside the recorded times, 0 without samples.
double traceValueAt(const Waveforms& waves, const WaveTrace& trace, double t);

// A step of 1, 2 or 5 times a power of ten that divides `range` into about n parts; 1 for no range.
double niceStep(double range, int n);

struct ValueRange {
    double bottom = -1;
    double top = 1;
};
// Over every visible trace and all its finite samples, with 8 % added below and above; a flat trace is
// opened around its value; nothing visible gives −1 … 1 before the margin.
ValueRange automaticVerticalRange(const Waveforms& waves);
// The user's range when one was chosen, else the automatic one.
ValueRange verticalRange(const Waveforms& waves);

// The time under a pixel column of the plot, and the time window itself.
double plotTimeAt(const Waveforms& waves, const WaveformsLayout& layout, float x);

// The window around `pointerTime` narrowed (wheel up) or widened by a notch: never narrower than
// four steps, never wider than the span, kept inside the span.
void zoomTimeWindow(Waveforms& waves, double pointerTime, bool up);
// The window moved by a fraction of its width, stopping at the ends of the span.
void panTimeWindow(Waveforms& waves, double fraction);
// The whole computed span (or `waveformTime` before any computation), the automatic range.
void showFullRange(Waveforms& waves, double waveformTime);

struct WaveformsPointer {
    float x = -1e9f;
    float y = -1e9f;
};

// Paints the view and records its rows; `progress` ≥ 0 shows a computation under way.
void drawWaveforms(Gfx& gfx, const Waveforms& waves, WaveformsLayout& layout, WaveformsPointer pointer,
                   double progress = -1);

// The handlers below keep the view within bounds: the time window between four steps and the
// computed span, the vertical range between a millionth of its values and a million times the
// data's range, and never further from the data than that.

// A left press: a row's swatch shows or hides its trace, the rest of a row selects it; in the plot
// a press puts the cursor there and starts dragging it, a double click shows the full range.
void waveformsPress(Waveforms& waves, const WaveformsLayout& layout, float x, float y, bool doubleClick);
// The pointer moved by (dx, dy); `panning` while a right or middle drag pans the plot.
void waveformsMove(Waveforms& waves, const WaveformsLayout& layout, WaveformsPointer at, float dx, float dy,
                   bool panning);
void waveformsRelease(Waveforms& waves);
// One notch over the plot: time zoom, or vertical zoom with Ctrl.
void waveformsWheel(Waveforms& waves, const WaveformsLayout& layout, float x, float y, bool up, bool ctrl);

} // namespace kestrovale
