#pragma once
// The meter panel: a box in the canvas's top-right corner listing every voltmeter and ammeter
// with its designator, measuring mode and reading, wherever the meters stand in the drawing. It
// grows wider where a mode's text and a reading need it, and scrolls by the wheel when the
// canvas is too low for all its rows.

#include "model/element.h"
#include "model/geometry.h"

#include <string>
#include <vector>

namespace kestrovale {

class Gfx;
class Meter;

struct MeterPanelRow {
    FloatRect rect{};
    int elementId = 0;
};

// The panel's own state and what its last paint put where.
struct MeterPanel {
    bool collapsed = false;
    int firstRow = 0;   // the first meter shown, when more meters than rows fit
    bool shown = false; // drawn by the last paint
    FloatRect panel{};
    FloatRect header{};
    std::vector<MeterPanelRow> rows;
    int lastFirstRow = 0; // the largest firstRow the last paint allowed
};

// Voltmeters before ammeters; within a kind the shorter designator first, then by code units
// (V1, V2, V10, A1). Equal keys keep the circuit's order.
std::vector<const Meter*> sortedMeters(const ElementList& elements);

// As many rows as the canvas height leaves room for, at least one; none while collapsed. When
// some meters do not fit, a line under the rows says how many and how to see them.
int meterPanelRowCount(int meters, float canvasHeight, float uiScale, bool collapsed);

// One notch of the wheel over the panel: the rows move by a meter, never past either end.
void scrollMeterPanel(MeterPanel& panel, bool up);

// "3 more – scroll with the wheel", or the meters above and below once scrolled.
std::string hiddenMetersText(int above, int below);

struct MeterPanelView {
    FloatRect canvas{};
    float uiScale = 1;
    float mouseX = -1e9f;
    float mouseY = -1e9f;
    bool realMeasurement = false;
};

// Draws the panel for the circuit's meters (none: nothing) and records its rectangles.
void drawMeterPanel(Gfx& gfx, MeterPanel& panel, const ElementList& elements, const MeterPanelView& view);

// Whether the last paint showed the panel under the point.
bool meterPanelContains(const MeterPanel& panel, float x, float y);

} // namespace kestrovale
