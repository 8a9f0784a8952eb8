#pragma once
// What the Waveforms view and the frequency response's view draw alike: the rows of their trace
// lists, the numbers on their axes and the progress of a computation over the plot.

#include "model/geometry.h"
#include "render/color.h"

#include <string>

namespace kestrovale {

class Gfx;

// A row of a trace list as the last paint put it.
struct TraceRow {
    FloatRect rect;
    FloatRect swatch; // shows or hides the trace
};

// The row of a trace starting `top` px down, spanning `left` … `right`.
TraceRow traceRowAt(float left, float top, float right, float uiScale);

// The row's ground (the selected one in the accent, another under the pointer lighter), the
// swatch filled while the trace is shown and outlined always, and the name.
void paintTraceRow(Gfx& gfx, const TraceRow& row, const std::string& name, Color color, bool visible,
                   bool selected, bool hovered, float uiScale);

// An axis label: a number with its prefix but without a unit (and so without a trailing space).
std::string axisNumber(double value);

// "Computing … 42 %" in a box at the plot's centre, with its bar and how to cancel it.
void paintProgressBox(Gfx& gfx, const FloatRect& plot, const std::string& text, double progress,
                      float uiScale);

} // namespace kestrovale
