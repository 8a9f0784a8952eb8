#pragma once
// Curves of thousands of points, drawn so that a frame stays short: a rasteriser strokes one long
// wide polyline in time that grows faster than its length, and a curve with more points than
// pixel columns (a long run of a fast signal) would cover each column many times over.

#include "model/geometry.h"
#include "render/color.h"

#include <span>

namespace kestrovale {

class Gfx;

// The polyline in pieces of a few dozen points that share their ends; with round joins and caps
// it looks the same as one piece.
void drawCurve(Gfx& gfx, std::span<const FloatPoint> points, Color color, float width);

// A polyline through points in order of x, shown between the pixel columns `left` and `right`.
// A few points are stroked; many are drawn column by column, each column the band from the
// lowest to the highest point the polyline passes there: what the stroke would cover, at one
// rectangle a column however many samples fall into it.
void drawSampledCurve(Gfx& gfx, std::span<const FloatPoint> points, Color color, float width, float left,
                      float right);

} // namespace kestrovale
