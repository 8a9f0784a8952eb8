#pragma once
// The frequency response's view: the list of traces with their gain, ratio and phase at the
// cursor and their markers, and two plots on one logarithmic frequency axis, gain in dB above and
// phase in degrees below, with the peak and −3 dB markers, a movable cursor, zoom and panning of
// the frequency axis. The data comes from the computation in frequency_response.h; the colours,
// rows and hiding are the Waveforms view's.

#include "instruments/frequency_response.h"
#include "model/geometry.h"

#include <vector>

namespace kestrovale {

class Gfx;

// Where the view's parts lie; the rows and their swatches as the last paint put them.
struct ResponseLayout {
    FloatRect area{};      // the whole view: under the toolbar, above the status bar
    FloatRect strip{};     // the trace list along the top
    FloatRect magnitude{}; // the gain plot
    FloatRect phase{};     // the phase plot, under it on the same frequency axis
    std::vector<FloatRect> rows;
    std::vector<FloatRect> swatches;
    float uiScale = 1;
};

// The strip grows with the number of traces (at least one row); the two plots share the rest,
// the gain plot the larger part, with room for the value labels on the left and the frequency
// labels under the phase plot.
void layoutResponse(ResponseLayout& layout, const FrequencyResponse& response, FloatRect area, float uiScale);

// Whether a point lies on either plot.
bool inResponsePlots(const ResponseLayout& layout, float x, float y);

// A trace's gain and phase at frequency f, interpolated on the logarithmic axis between the
// points around it; the first or last point outside the sweep.
struct ResponseReading {
    double gain = 0;  // dB
    double phase = 0; // degrees
};
ResponseReading responseAt(const FrequencyResponse& response, const ResponseTrace& trace, double f);

// The frequency under a pixel column of the plots.
double plotFrequencyAt(const FrequencyResponse& response, const ResponseLayout& layout, float x);

// The window around `pointerFrequency` narrowed (wheel up) or widened by a notch on the
// logarithmic axis: never narrower than four sweep points, never wider than the sweep, kept
// inside it.
void zoomFrequencyWindow(FrequencyResponse& response, double pointerFrequency, bool up);
// The window moved by a fraction of its width, stopping at the ends of the sweep.
void panFrequencyWindow(FrequencyResponse& response, double fraction);
// The whole sweep.
void showWholeSweep(FrequencyResponse& response);

struct ResponsePointer {
    float x = -1e9f;
    float y = -1e9f;
};

// Paints the view and records its rows; `progress` ≥ 0 shows a computation under way.
void drawResponse(Gfx& gfx, const FrequencyResponse& response, ResponseLayout& layout,
                  ResponsePointer pointer, double progress = -1);

// A left press: a row's swatch shows or hides its trace, the rest of a row selects it; on the
// plots a press puts the cursor there and starts dragging it, a double click shows the whole
// sweep.
void responsePress(FrequencyResponse& response, const ResponseLayout& layout, float x, float y,
                   bool doubleClick);
// The pointer moved by dx; `panning` while a right or middle drag pans the plots.
void responseMove(FrequencyResponse& response, const ResponseLayout& layout, ResponsePointer at, float dx,
                  bool panning);
void responseRelease(FrequencyResponse& response);
// One notch over the plots zooms the frequency axis about the pointer.
void responseWheel(FrequencyResponse& response, const ResponseLayout& layout, float x, float y, bool up);

} // namespace kestrovale
