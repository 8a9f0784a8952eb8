/*
 * Joins the app's state to the instruments: the oscilloscope strip, the meter panel and the
 * element tooltip painted over the canvas, and doubled-resolution pictures of the scope, Waveforms
 * and response views. Traces come from the selection or from a document. Changing the time base
 * clears the samples, and showing or hiding the strip lays the window out again. Whether a meter
 * panel is shown is cached against the circuit's edit count and element count, so the elements are
 * scanned only after a change.
 */
#include "app/views/instruments.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/layout.h"
#include "app/status_message.h"
#include "editor/selection.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/gfx.h"
#include "render/png_export.h"
#include "render/theme.h"
#include "render/tooltip.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// The tooltip waits this long over one element (s); its timer a little longer, so that the frame
// it asks for finds the wait over.
constexpr double tooltipDelay = 0.4;
constexpr int tooltipTimerMilliseconds = 420;
// Pictures of the instruments have twice the pixels of the screen.
constexpr float imageScale = 2;

double timePerDivision(const App& app) {
    return timePerDivisionSteps[std::clamp(app.timeBaseIndex, 0, 20)];
}

// Uses the live strip area, the pointer and the current time base; scopePicture later replaces the
// rect, the scale and the pointer.
ScopeView scopeView(const App& app) {
    return {app.areas.scope,         app.uiScale,  float(app.mouse.hoverX),
            float(app.mouse.hoverY), app.sim.time, timePerDivision(app)};
}

// The element under the resting pointer, as the canvas's hover highlight finds it.
const Element* hoveredElement(const App& app) {
    // The same rest condition as the canvas hover: no drag and the select tool. A pointer over the
    // meter panel names no element, so nothing under the panel gets a tooltip.
    const bool idle = app.editor.dragState == DragState::Idle && app.editor.currentTool == SelectTool;
    if (!idle || !app.mouse.inCanvas) return nullptr;
    const float x = float(app.mouse.hoverX), y = float(app.mouse.hoverY);
    if (meterPanelContains(app.meterPanel, x, y)) return nullptr;
    return elementAtPoint(app, pixelToGrid(app.view, x, y));
}

// On the first frame over a new element the time is noted and a timer is started, and nothing is
// painted. Later frames paint once the wait has passed. Leaving the element resets the id to -1,
// so coming back starts the wait again. For example, hovering at t = 10.0 lets the timer's frame
// at about 10.42 find 0.42 > 0.4 and paint.
void paintElementTooltip(App& app, Gfx& gfx) {
    ElementTooltip& tooltip = app.tooltip;
    const Element* hovered = hoveredElement(app);
    if (!hovered) {
        tooltip.hoveredElementId = -1;
        return;
    }
    const double now = app.platform->now();
    if (hovered->id != tooltip.hoveredElementId) {
        tooltip.hoveredElementId = hovered->id;
        tooltip.hoverSince = now;
        app.platform->startTimer(TooltipTimer, tooltipTimerMilliseconds);
        return;
    }
    // The comparison is <=, so a wait of exactly 0.4 s still shows nothing.
    if (now - tooltip.hoverSince <= tooltipDelay) return;
    std::vector<std::string> lines;
    hovered->hoverInfo(lines, {app.settings.realMeasurement, app.sim.solved});
    const float s = app.uiScale;
    const FloatRect& c = app.areas.canvas;
    // The tooltip's area is the canvas inset by 6 scaled pixels on the left, right and bottom, but
    // not at the top.
    const FloatRect bounds{c.left + 6 * s, c.top, c.right - 6 * s, c.bottom - 6 * s};
    gfx.resetLocal();
    paintTooltip(gfx, lines, float(app.mouse.hoverX) + 16 * s, float(app.mouse.hoverY) + 18 * s, bounds, s);
}

FloatRect origin(float width, float height) {
    return {0, 0, width, height};
}

// Rounds the doubled size to whole pixels, at least 1. For example, 300.3 px gives lround(600.6) =
// 601.
int imageSide(float pixels) {
    return std::max(1, int(std::lround(pixels * imageScale)));
}

} // namespace

// Nothing happens when singleSelectedElement gives null. A full scope gives a warning; any other
// result makes the strip visible.
void addTraceOfSelection(App& app, int quantity) {
    const Element* e = singleSelectedElement(app.sim.circuit.elements);
    if (!e) return;
    if (addTrace(app.scope, app.sim, e->id, quantity) == AddTraceResult::Full)
        showStatus(app, scopeFullWarning(), true);
    else
        setScopeVisible(app, true);
}

// Replaces every trace. The strip is shown only if some trace was actually added, and the samples
// are cleared afterwards so that none recorded for the old traces remain.
void addDocumentTraces(App& app, const std::vector<ScopeRequest>& traces) {
    clearTraces(app.scope);
    for (const ScopeRequest& trace : traces)
        if (addTrace(app.scope, app.sim, trace.elementId, trace.quantity) == AddTraceResult::Added)
            setScopeVisible(app, true);
    clearSamples(app.scope);
}

// The index stays within the table, so at 0 a step of -1 stays at 0. Old samples were recorded at
// another division, so they are dropped.
void stepTimeBase(App& app, int delta) {
    app.timeBaseIndex = std::clamp(app.timeBaseIndex + delta, 0, int(timePerDivisionSteps.size()) - 1);
    clearSamples(app.scope);
    requestRedraw(app);
}

// The window is laid out again, because the areas depend on whether the strip is shown.
void setScopeVisible(App& app, bool visible) {
    app.scopeVisible = visible;
    layoutWindow(app);
    requestRedraw(app);
}

void refreshTraces(App& app) {
    refreshTraces(app.scope, app.sim);
}

// Traces whose element is null are skipped.
void sampleScope(App& app) {
    // Readings that steps leave out (a wire's, a resistor's) are worked out for the traces.
    for (const ScopeTrace& trace : app.scope.traces)
        if (trace.element) app.sim.refreshTraced(*trace.element);
    sampleScope(app.scope, app.sim.time, timePerDivision(app));
}

void scopeStripPress(App& app, int x, int y) {
    switch (scopePress(app.scope, float(x), float(y), app.uiScale)) {
    case ScopeAction::ShorterTimeBase:
        stepTimeBase(app, -1);
        break;
    case ScopeAction::LongerTimeBase:
        stepTimeBase(app, 1);
        break;
    case ScopeAction::Hide:
        setScopeVisible(app, false);
        break;
    case ScopeAction::Cleared:
    case ScopeAction::TraceRemoved:
        requestRedraw(app);
        break;
    case ScopeAction::None:
        break;
    }
}

// Rescans only when nothing is cached yet, or when circuitEdits or the element count differ from
// the cached ones. Adding a voltmeter raises the edit count, so the next call finds it.
bool meterPanelShown(const App& app) {
    if (!app.settings.meterPanel) return false;
    const ElementList& elements = app.sim.circuit.elements;
    App::MeterPresence& known = app.meterPresence;
    if (!known.found || known.edits != app.circuitEdits || known.elements != elements.size())
        known = {app.circuitEdits, elements.size(), std::ranges::any_of(elements, [](const ElementPtr& e) {
                     return e->kind == KindVoltmeter || e->kind == KindAmmeter;
                 })};
    return *known.found;
}

// The redraw is requested first, so every press repaints, even one that hits nothing. A header
// press toggles collapsing. A row press selects only its meter, and a double click then opens its
// properties.
void meterPanelPress(App& app, int x, int y, bool doubleClick) {
    const MeterPanel& panel = app.meterPanel;
    const float px = float(x), py = float(y);
    requestRedraw(app);
    if (contains(panel.header, px, py)) {
        app.meterPanel.collapsed = !panel.collapsed;
        return;
    }
    for (const MeterPanelRow& row : panel.rows) {
        if (!contains(row.rect, px, py)) continue;
        Element* meter = app.sim.findElementById(row.elementId);
        if (!meter) return;
        selectOnly(app.sim.circuit.elements, *meter);
        if (doubleClick) runCommand(app, CommandProperties);
        return;
    }
}

void paintScopeStrip(App& app, Gfx& gfx) {
    if (app.scopeVisible) paintScope(gfx, app.scope, scopeView(app));
}

// When the panel is not shown, its rows are cleared, so meterPanelPress finds no row to hit.
void paintCanvasInstruments(App& app, Gfx& gfx) {
    gfx.resetLocal();
    if (meterPanelShown(app)) {
        const MeterPanelView view{app.areas.canvas, app.uiScale, float(app.mouse.hoverX),
                                  float(app.mouse.hoverY), app.settings.realMeasurement};
        drawMeterPanel(gfx, app.meterPanel, app.sim.circuit.elements, view);
    } else {
        app.meterPanel.shown = false;
        app.meterPanel.rows.clear();
    }
    paintElementTooltip(app, gfx);
}

// Traces are refreshed before the capture. The painter holds the scope captured by value, drawn at
// the origin at twice the scale, with the pointer placed far outside so that no hover shows.
std::optional<Picture> scopePicture(App& app) {
    const FloatRect& r = app.areas.scope;
    const float w = r.right - r.left, h = r.bottom - r.top;
    if (!app.scopeVisible || w <= 0 || h <= 0) return std::nullopt;
    refreshTraces(app);
    ScopeView view = scopeView(app);
    view.rect = origin(float(imageSide(w)), float(imageSide(h)));
    view.uiScale *= imageScale;
    view.mouseX = view.mouseY = -1e9f; // the picture shows no pointer
    view.picture = true;
    return Picture{imageSide(w), imageSide(h), palette().panelBackground,
                   [scope = app.scope, view](Gfx& gfx) mutable { paintScope(gfx, scope, view); }};
}

// A layout of its own, sized for the picture, leaves the on-screen layout untouched. The painter
// reads app.waves through a pointer, so it must run while app still exists.
std::optional<Picture> waveformsPicture(const App& app) {
    const FloatRect& area = app.waveLayout.area;
    const float w = area.right - area.left, h = area.bottom - area.top;
    if (!app.waveformsOpen || w <= 0 || h <= 0) return std::nullopt;
    WaveformsLayout layout;
    layoutWaveforms(layout, app.waves, origin(float(imageSide(w)), float(imageSide(h))),
                    app.uiScale * imageScale);
    layout.picture = true;
    return Picture{imageSide(w), imageSide(h), palette().canvasBackground,
                   [waves = &app.waves, layout](Gfx& gfx) mutable { drawWaveforms(gfx, *waves, layout, {}); }};
}

// Built like waveformsPicture, but the layout gets no picture flag, and the painter reads
// app.response through a pointer.
std::optional<Picture> responsePicture(const App& app) {
    const FloatRect& area = app.responseLayout.area;
    const float w = area.right - area.left, h = area.bottom - area.top;
    if (!app.responseOpen || w <= 0 || h <= 0) return std::nullopt;
    ResponseLayout layout;
    layoutResponse(layout, app.response, origin(float(imageSide(w)), float(imageSide(h))),
                   app.uiScale * imageScale);
    return Picture{
        imageSide(w), imageSide(h), palette().canvasBackground,
        [response = &app.response, layout](Gfx& gfx) mutable { drawResponse(gfx, *response, layout, {}); }};
}

} // namespace kestrovale
