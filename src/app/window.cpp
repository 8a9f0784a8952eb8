/*
 * Paints the whole client area and routes each pointer event to the area it lands in. A press goes
 * to the first that holds it of the toolbar, an open Waveforms or frequency response view (which
 * takes everything else), the palette, the scope strip, the meter panel and the canvas editor; the
 * wheel and the right click follow a similar order. Panning is shared state: a right or middle
 * press records the press point, windowMove turns it into DragState::Panning after a few pixels,
 * and windowButtonUp ends it. leftHeld marks a left press that windowRelease must finish in the
 * editor.
 */
#include "app/window.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dialogs/properties.h"
#include "app/files/open_document.h"
#include "app/frame.h"
#include "app/surfaces/menus.h"
#include "app/surfaces/palette.h"
#include "app/surfaces/status_bar.h"
#include "app/surfaces/toolbar.h"
#include "app/views/canvas_view.h"
#include "app/views/instruments.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "editor/gestures.h"
#include "editor/placement.h"
#include "platform/platform.h"
#include "render/gfx.h"
#include "render/labels.h"
#include "render/theme.h"

#include <cstdlib>

namespace kestrovale {

namespace {

bool inArea(const FloatRect& area, int x, int y) { return contains(area, float(x), float(y)); }

Element* elementUnderPointer(App& app, int x, int y) {
    return elementAtPoint(app, pixelToGrid(app.view, float(x), float(y)));
}

void startPanningOnceMoved(App& app, int x, int y) {
    const MouseState& m = app.mouse;
    // Only a right or middle button held, with no other gesture under way, can start a pan.
    if (!(m.rightDown || m.middleDown) || app.editor.dragState != DragState::Idle) return;
    // The press must move over 4 pixels at scale 1, e.g. 8 at uiScale 2, on either axis before it
    // pans. A still right click thus reaches windowButtonUp's context menu.
    const float threshold = 4 * app.uiScale;
    if (float(std::abs(x - m.pressX)) > threshold || float(std::abs(y - m.pressY)) > threshold)
        app.editor.dragState = DragState::Panning;
}

void canvasPress(App& app, int x, int y, PressKind kind) {
    if (app.editor.dragState == DragState::Panning) return; // one gesture at a time
    // Set before the editor sees the press, so windowRelease knows it has a release to finish.
    app.mouse.leftHeld = true;
    Workspace ws = workspace(app);
    const CanvasPress press{float(x), float(y), kind.ctrl, kind.shift, kind.doubleClick};
    if (Element* edited = editorPress(ws, press)) {
        // A double click edits the element's properties; no release follows. One with nothing
        // to edit only selects it.
        app.mouse.leftHeld = false;
        if (!openPropertiesWindow(app, *edited)) selectOnly(app.sim.circuit.elements, *edited);
    }
    requestRedraw(app);
}

void canvasWheel(App& app, int x, int y, int notch) {
    if (app.editor.currentTool == SelectTool) {
        Element* e = elementUnderPointer(app, x, y);
        // With the select tool, an element whose onWheel returns true takes the notch instead of
        // the zoom; the circuit must be restamped and the document counts as modified.
        if (e && e->onWheel(notch)) {
            app.sim.needsRestamp = true;
            markModified(app);
            return;
        }
    }
    // 0.86956525 is 1/1.15, so one notch in and one notch out return to the same zoom.
    zoomAt(app.view, float(x), float(y), notch > 0 ? 1.15f : 0.86956525f, app.uiScale);
}

// The pointer over a view of results: its cursor follows a left drag, a right or middle drag pans.
void resultsPointerMove(App& app, int x, int y) {
    MouseState& m = app.mouse;
    const bool panning = app.editor.dragState == DragState::Panning;
    if (app.waveformsOpen)
        waveformsMove(app.waves, app.waveLayout, {float(x), float(y)}, float(x - m.lastX), float(y - m.lastY),
                      panning);
    else
        responseMove(app.response, app.responseLayout, {float(x), float(y)}, float(x - m.lastX), panning);
    // Kept up to date on every move, so the next delta is measured from here.
    m.lastX = x;
    m.lastY = y;
    requestRedraw(app);
}

bool resultsOpen(const App& app) {
    return app.waveformsOpen || app.responseOpen;
}

bool inMeterPanel(const App& app, int x, int y) {
    return meterPanelShown(app) && meterPanelContains(app.meterPanel, float(x), float(y));
}

} // namespace

void paintWindow(App& app, Gfx& gfx) {
    Sim& sim = app.sim;
    // A frame has derived the wire currents already; only an edit since then needs them anew.
    if (sim.needsRebuild) {
        sim.solvePresent();
        sim.refreshReadings();
    }
    refreshTraces(app);
    const bool showValues = app.settings.showValues;
    // When a move is in flight and follow succeeds, the label layout only follows it; otherwise
    // update rebuilds it from the elements.
    if (!(moveInFlight(app.editor) && app.paintLayout.follow(sim.circuit.elements, showValues)))
        app.paintLayout.update(sim.circuit.elements, {showValues, app.circuitEdits});
    gfx.resetLocal();
    gfx.opacity = 1;
    gfx.drawRoundRect({0, 0, app.clientWidth, app.clientHeight}, 0, palette().windowBackground, 0, true);
    if (app.waveformsOpen) {
        paintWaveformsView(app, gfx);
    } else if (app.responseOpen) {
        paintResponseView(app, gfx);
    } else {
        paintCanvas(app, gfx);
        paintScopeStrip(app, gfx);
        paintPalette(app, gfx);
    }
    // The toolbar and status bar are painted in every view; the tooltips go last, so they lie over
    // everything else.
    paintToolbar(app, gfx);
    paintStatusBar(app, gfx);
    paintToolbarTooltip(app, gfx);
    paintPaletteTooltips(app, gfx);
}

void windowPress(App& app, int x, int y, PressKind kind) {
    // A keyboard move still pending is finished before the pointer acts.
    finishKeyMove(app);
    app.mouse.pressX = x;
    app.mouse.pressY = y;
    if (inArea(app.areas.toolbar, x, y)) {
        toolbarPress(app, float(x), float(y));
        return;
    }
    if (app.waveformsOpen) {
        waveformsPress(app.waves, app.waveLayout, float(x), float(y), kind.doubleClick);
        requestRedraw(app);
    } else if (app.responseOpen) {
        responsePress(app.response, app.responseLayout, float(x), float(y), kind.doubleClick);
        requestRedraw(app);
    } else if (inArea(app.areas.palette, x, y)) {
        palettePress(app, float(x), float(y));
    } else if (app.scopeVisible && inArea(app.areas.scope, x, y)) {
        scopeStripPress(app, x, y);
    } else if (inMeterPanel(app, x, y)) {
        meterPanelPress(app, x, y, kind.doubleClick);
    } else if (inArea(app.areas.canvas, x, y)) {
        canvasPress(app, x, y, kind);
    }
}

void windowMove(App& app, int x, int y) {
    // Runs first, so the same move that crosses the threshold already pans below.
    startPanningOnceMoved(app, x, y);
    MouseState& m = app.mouse;
    m.hoverX = x;
    m.hoverY = y;
    const bool wasInCanvas = m.inCanvas;
    m.inCanvas = inArea(app.areas.canvas, x, y);
    if (m.inCanvas != wasInCanvas) requestRedraw(app);
    toolbarHover(app, float(x), float(y));
    // An open view of results takes the move; the canvas editor sees nothing of it.
    if (resultsOpen(app)) {
        resultsPointerMove(app, x, y);
        return;
    }
    if (inArea(app.areas.palette, x, y)) paletteHover(app, float(x), float(y));
    if ((app.scopeVisible && inArea(app.areas.scope, x, y)) || inMeterPanel(app, x, y)) requestRedraw(app);

    EditorState& editor = app.editor;
    if (editor.dragState == DragState::Panning) {
        panView(app.view, float(x - m.lastX), float(y - m.lastY));
        m.lastX = x;
        m.lastY = y;
        requestRedraw(app);
    }
    const IntPoint snappedBefore = editor.lastSnappedPoint;
    Workspace ws = workspace(app);
    if (!editorMove(ws, float(x), float(y))) showGridEdgeWarning(app);
    // With the select tool idle, a move redraws only when the snapped grid point changes, e.g. not
    // while the pointer stays snapped to one point.
    if (editor.currentTool != SelectTool || editor.dragState != DragState::Idle ||
        !(editor.lastSnappedPoint == snappedBefore))
        requestRedraw(app);
}

void windowRelease(App& app) {
    if (resultsOpen(app)) {
        waveformsRelease(app.waves);
        responseRelease(app.response);
        requestRedraw(app);
        return;
    }
    // Only a press in the canvas, or a gesture of the left button, has a release to finish.
    const DragState drag = app.editor.dragState;
    // A right-button pan or a press outside the canvas has no left gesture to end.
    if (!app.mouse.leftHeld && (drag == DragState::Idle || drag == DragState::Panning)) return;
    app.mouse.leftHeld = false;
    Workspace ws = workspace(app);
    editorRelease(ws);
    requestRedraw(app);
}

void windowButtonDown(App& app, MouseButton button, int x, int y) {
    finishKeyMove(app);
    MouseState& m = app.mouse;
    // lastX and lastY start at the press point, so the first pan delta is measured from it.
    m.pressX = m.lastX = x;
    m.pressY = m.lastY = y;
    (button == MouseButton::Right ? m.rightDown : m.middleDown) = true;
}

void windowButtonUp(App& app, MouseButton button, int x, int y) {
    MouseState& m = app.mouse;
    (button == MouseButton::Right ? m.rightDown : m.middleDown) = false;
    requestRedraw(app);
    // A drag that panned ends here and opens no menu.
    if (app.editor.dragState == DragState::Panning) {
        app.editor.dragState = DragState::Idle;
        return;
    }
    // Only the right button has a click action; a middle click without a pan does nothing more.
    if (button != MouseButton::Right) return;
    // A right click in the canvas while placing returns to the select tool instead of opening a
    // menu.
    const bool placing = app.editor.currentTool != SelectTool;
    // With a view of results open, any right click below the toolbar opens that view's menu.
    if (app.waveformsOpen && float(y) >= app.areas.toolbar.bottom)
        showWaveformsContextMenu(app, x, y);
    else if (app.responseOpen && float(y) >= app.areas.toolbar.bottom)
        showResponseContextMenu(app, x, y);
    else if (placing && inArea(app.areas.canvas, x, y))
        selectTool(app.editor, SelectTool);
    else if (app.scopeVisible && inArea(app.areas.scope, x, y))
        showScopeContextMenu(app, x, y);
    else if (inArea(app.areas.canvas, x, y))
        showCanvasContextMenu(app, x, y);
}

void windowWheel(App& app, int x, int y, int delta, bool ctrl) {
    // Any delta counts as one notch: -240 and 0 both give -1, while 120 and 240 both give +1.
    const int notch = delta < 1 ? -1 : 1;
    if (app.waveformsOpen) waveformsWheel(app.waves, app.waveLayout, float(x), float(y), notch > 0, ctrl);
    else if (app.responseOpen)
        responseWheel(app.response, app.responseLayout, float(x), float(y), notch > 0);
    else if (inArea(app.areas.palette, x, y)) scrollPalette(app, float(delta));
    else if (inMeterPanel(app, x, y))
        scrollMeterPanel(app.meterPanel, notch > 0);
    else if (inArea(app.areas.canvas, x, y)) canvasWheel(app, x, y, notch);
    else if (app.scopeVisible && inArea(app.areas.scope, x, y)) stepTimeBase(app, -notch);
    requestRedraw(app);
}

void windowLeave(App& app) {
    app.mouse.inCanvas = false;
    // -1000 puts the hover point far outside every area, so hover-driven drawing finds nothing
    // under it.
    app.mouse.hoverX = app.mouse.hoverY = -1000;
    // -1 means nothing is hovered, as the >= 0 test in cursorAt shows for the toolbar.
    app.palette.hoveredKind = -1;
    app.toolbar.hoveredItem = -1;
    requestRedraw(app);
}

CursorShape cursorAt(App& app, int x, int y) {
    const EditorState& editor = app.editor;
    const bool moved = editor.dragState == DragState::MovingSelection && editor.selectionMoved;
    // A pan, or a selection that has actually moved, shows Move whatever lies under the pointer.
    if (editor.dragState == DragState::Panning || moved) return CursorShape::Move;
    if (app.waveformsOpen) return inArea(app.waveLayout.plot, x, y) ? CursorShape::Cross : CursorShape::Arrow;
    if (app.responseOpen)
        return inResponsePlots(app.responseLayout, float(x), float(y)) ? CursorShape::Cross
                                                                       : CursorShape::Arrow;
    if (inArea(app.areas.canvas, x, y)) {
        if (editor.currentTool != SelectTool) return CursorShape::Cross;
        const FloatPoint p = pixelToGrid(app.view, float(x), float(y));
        if (editor.dragState == DragState::Idle && connectionPointAt(app.sim, p, app.view, app.uiScale))
            return CursorShape::Cross;
        if (const Element* e = elementAtPoint(app, p))
            return e->isClickable() ? CursorShape::Hand : CursorShape::Move;
        return CursorShape::Arrow;
    }
    if (inArea(app.areas.toolbar, x, y) && app.toolbar.hoveredItem >= 0) return CursorShape::Hand;
    return inArea(app.areas.palette, x, y) ? CursorShape::Hand : CursorShape::Arrow;
}

} // namespace kestrovale
