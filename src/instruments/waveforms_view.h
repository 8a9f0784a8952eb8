#pragma once
// The Waveforms view: the list of traces with their values at the cursor, and the plot of every
// trace against time with automatic grids, a movable cursor, zoom and panning. The plot has a
// pane for each unit in use — volts, amps, watts, stacked in that order over one time axis — so
// that a current of 100 mA is not a flat line under a voltage of 10 V; each pane has its own
// range and labels in its unit. The data comes from the computation in waveforms.h.

#include "instruments/axis.h"
#include "instruments/waveforms.h"
#include "model/geometry.h"

#include <vector>

namespace kestrovale {

class Gfx;

// The part of the plot that shows the values of one unit.
struct WaveformsPane {
    int quantity = QuantityVoltage;
    FloatRect rect{};
};

// Where the view's parts lie; the rows, their swatches and the panes as the last paint put them.
struct WaveformsLayout {
    FloatRect area{};  // the whole view: under the toolbar, above the status bar
    FloatRect strip{}; // the trace list along the top
    FloatRect plot{};  // every pane, and the gaps between them
    std::vector<WaveformsPane> panes;
    std::vector<FloatRect> rows;
    std::vector<FloatRect> swatches;
    float uiScale = 1;
    bool picture = false; // an exported picture: no mouse hints
};

// The strip grows with the number of traces (at least one row); the plot fills the rest but
// for the value labels on its left and the time labels under it.
void layoutWaveforms(WaveformsLayout& layout, const Waveforms& waves, FloatRect area, float uiScale);

// The quantity codes of the visible traces, in the order volts, amps, watts; those of every trace
// while none is visible; volts alone without traces.
std::vector<int> unitsInUse(const Waveforms& waves);
// The pane under a point; null between panes and outside the plot.
const WaveformsPane* paneAt(const WaveformsLayout& layout, float x, float y);

// The trace's value at time t, interpolated between the recorded samples around it; the first or
// last sample outside the recorded times, 0 without samples.
double traceValueAt(const Waveforms& waves, const WaveTrace& trace, double t);

struct ValueRange {
    double bottom = -1;
    double top = 1;
};
// Over every visible trace of the quantity and all its finite samples, with 8 % added below and above; a
// flat trace is opened around its value; nothing visible gives −1 … 1 before the margin.
ValueRange automaticVerticalRange(const Waveforms& waves, int quantity);
// The user's range for the quantity when one was chosen, else the automatic one.
ValueRange verticalRange(const Waveforms& waves, int quantity);

// The time under a pixel column of the plot, and the time window itself.
double plotTimeAt(const Waveforms& waves, const WaveformsLayout& layout, float x);

// The window around `pointerTime` narrowed (wheel up) or widened by a notch: never narrower than
// four steps, never wider than the span, kept inside the span.
void zoomTimeWindow(Waveforms& waves, double pointerTime, bool up);
// The window moved by a fraction of its width, stopping at the ends of the span.
void panTimeWindow(Waveforms& waves, double fraction);
// The whole computed span (or `waveformTime` before any computation), the automatic ranges.
void showFullRange(Waveforms& waves, double waveformTime);

struct WaveformsPointer {
    float x = -1e9f;
    float y = -1e9f;
};

// Paints the view and records its rows and panes; `progress` ≥ 0 shows a computation under way.
void drawWaveforms(Gfx& gfx, const Waveforms& waves, WaveformsLayout& layout, WaveformsPointer pointer,
                   double progress = -1);

// The handlers below keep the view within bounds: the time window between four steps and the
// computed span, the vertical range between a millionth of its values and a million times the
// data's range, and never further from the data than that.

// A left press: a row's swatch shows or hides its trace, the rest of a row selects it; in the plot
// a press puts the cursor there and starts dragging it, a double click shows the full range.
void waveformsPress(Waveforms& waves, WaveformsLayout& layout, float x, float y, bool doubleClick);
// The pointer moved by (dx, dy); `panning` while a right or middle drag pans the plot: time, and
// the values of the pane under the pointer.
void waveformsMove(Waveforms& waves, const WaveformsLayout& layout, WaveformsPointer at, float dx, float dy,
                   bool panning);
void waveformsRelease(Waveforms& waves);
// One notch over the plot: time zoom, or with Ctrl a zoom of the values of the pane under it.
void waveformsWheel(Waveforms& waves, const WaveformsLayout& layout, float x, float y, bool up, bool ctrl);

} // namespace kestrovale
