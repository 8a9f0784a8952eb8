#include "app/views/canvas_view.h"

#include "app/app_state.h"
#include "app/views/instruments.h"
#include "editor/placement.h"
#include "model/translation.h"
#include "render/canvas.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace kestrovale {

namespace {

FloatPoint gridPoint(IntPoint p) {
    return {float(p.x), float(p.y)};
}

void paintGrid(const App& app, Gfx& gfx) {
    const FloatRect& r = app.areas.canvas;
    const View& view = app.view;
    const int m = view.scale < sparseGridBelow * app.uiScale ? 5 : 1;
    // In 64 bits: a view near the edge of the grid counts lines beyond the range of an int.
    const auto firstLine = [&](float edge, float origin) {
        return m * (long long)std::floor((double(edge) - origin) / view.scale / m);
    };
    const double lastX = (double(r.right) - view.originX) / view.scale + 1;
    const double lastY = (double(r.bottom) - view.originY) / view.scale + 1;
    const Color major = palette().gridDot, minor = withAlpha(palette().gridDot, 0.7f);
    for (long long gx = firstLine(r.left, view.originX); double(gx) <= lastX; gx += m) {
        for (long long gy = firstLine(r.top, view.originY); double(gy) <= lastY; gy += m) {
            const bool onMajorLine = gx % 5 == 0 && gy % 5 == 0;
            gfx.drawCircle(gridToPixel(view, {float(gx), float(gy)}), (onMajorLine ? 1.5f : 0.9f) * app.uiScale,
                           onMajorLine ? major : minor, 0, true);
        }
    }
}

// Grid units from here on are the view's.
void useView(const View& view, Gfx& gfx) {
    gfx.scale = view.scale;
    gfx.originX = view.originX;
    gfx.originY = view.originY;
    gfx.opacity = 1;
}

// An element's bounds in pixels with a small margin, for highlights.
FloatRect highlightBox(const App& app, const Element& e) {
    const FloatRect b = e.bounds();
    const FloatPoint a = gridToPixel(app.view, {b.left, b.top}), c = gridToPixel(app.view, {b.right, b.bottom});
    const float margin = 3 * app.uiScale;
    return {a.x - margin, a.y - margin, c.x + margin, c.y + margin};
}

// Whether the highlight of `e` reaches into the canvas: most of a large selection lies out of
// sight, and its marks would cost the frame.
bool highlightShows(const App& app, const Element& e) {
    const FloatRect box = highlightBox(app, e);
    const float reach = app.view.scale * 0.25f; // half the width of a wire's highlight
    return meets({box.left - reach, box.top - reach, box.right + reach, box.bottom + reach},
                 app.areas.canvas);
}

void wireLine(Gfx& gfx, const Element& wire, Color color, float width) {
    gfx.line({float(wire.x1), float(wire.y1)}, {float(wire.x2), float(wire.y2)}, color, width);
}

// The selected elements that may show in the canvas, gathered once for the highlights under the
// circuit and the handles over it: the layout's extents, side by side in memory, rule the rest out
// without a look at the elements, most of which lie out of sight in a large circuit.
std::vector<const Element*> selectedInSight(const App& app) {
    const ElementList& elements = app.sim.circuit.elements;
    const std::vector<FloatRect>& extents = app.paintLayout.paintExtents();
    const bool laidOut = extents.size() == elements.size();
    const FloatRect sight = canvasInGrid(app);
    std::vector<const Element*> selected;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if ((!laidOut || meets(extents[i], sight)) && elements[i]->selected)
            selected.push_back(elements[i].get());
    return selected;
}

// What a mark looks like apart from its size and place, folded into one number.
std::uint64_t markKind(std::initializer_list<float> looks) {
    std::uint64_t kind = 0xCBF29CE484222325ULL;
    for (float part : looks)
        kind = (kind ^ std::bit_cast<std::uint32_t>(part)) * 0x100000001B3ULL;
    return kind;
}

FloatRect grown(const FloatRect& r, float by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// The selection's marks are alike by the thousand: each is painted as a mark the Gfx may copy.
void paintSelection(const App& app, Gfx& gfx, std::span<const Element* const> selected) {
    const Palette& p = palette();
    const float s = app.uiScale;
    const Color wireGlow = withAlpha(p.accent, 0.35f);
    const std::uint64_t boxKind =
        markKind({1, s, p.accentFill.r, p.accentFill.g, p.accentFill.b, p.accentFill.a, p.accentStrong.r,
                  p.accentStrong.g, p.accentStrong.b, p.accentStrong.a});
    for (const Element* e : selected) {
        if (!highlightShows(app, *e)) continue;
        gfx.resetLocal();
        if (e->kind == KindWire) {
            // Round ends reach half the width past the wire's ends; the slope tells \ from /.
            const FloatPoint a = gridToPixel(app.view, {float(e->x1), float(e->y1)});
            const FloatPoint b = gridToPixel(app.view, {float(e->x2), float(e->y2)});
            const FloatRect ends{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                 std::max(a.y, b.y)};
            const float slope =
                float((e->x2 > e->x1) - (e->x2 < e->x1)) * float((e->y2 > e->y1) - (e->y2 < e->y1));
            gfx.mark(grown(ends, 0.25f * app.view.scale + 1),
                     markKind({2, app.view.scale, slope, wireGlow.r, wireGlow.g, wireGlow.b, wireGlow.a}),
                     [&](Gfx& g) { wireLine(g, *e, wireGlow, 0.5f); });
            continue;
        }
        const FloatRect box = highlightBox(app, *e);
        gfx.mark(grown(box, 0.75f * s + 1), boxKind, [&](Gfx& g) {
            g.drawRoundRect(box, 6 * s, p.accentFill, 0, true);
            g.drawRoundRect(box, 6 * s, p.accentStrong, 1.5f * s, false);
        });
    }
}

bool pointerIdleOverCanvas(const App& app) {
    return app.editor.dragState == DragState::Idle && app.editor.currentTool == SelectTool && app.mouse.inCanvas;
}

FloatPoint pointerGrid(const App& app) {
    return pixelToGrid(app.view, float(app.mouse.hoverX), float(app.mouse.hoverY));
}

void paintHover(const App& app, Gfx& gfx) {
    if (!pointerIdleOverCanvas(app)) return;
    const Element* hovered = elementAtPoint(app, pointerGrid(app));
    if (!hovered || hovered->selected) return;
    const Color accent = palette().accent;
    gfx.resetLocal();
    if (hovered->kind == KindWire) wireLine(gfx, *hovered, withAlpha(accent, 0.18f), 0.45f);
    else gfx.drawRoundRect(highlightBox(app, *hovered), 6 * app.uiScale, withAlpha(accent, 0.35f), 1, false);
}

void paintConnectionMarks(App& app, Gfx& gfx, std::span<const Element* const> selected) {
    if (app.editor.currentTool != SelectTool) return;
    const Palette& p = palette();
    const float s = app.uiScale;
    gfx.resetLocal();
    if (pointerIdleOverCanvas(app)) {
        if (const auto point = connectionPointAt(app.sim, pointerGrid(app), app.view, s)) {
            const FloatPoint at = gridPoint(*point);
            gfx.disc(at, 0.34f, withAlpha(p.accent, 0.25f));
            gfx.circle(at, 0.34f, p.accent, 0.07f);
        }
    }
    const float half = 4.5f * s;
    const std::uint64_t handleKind =
        markKind({3, s, p.canvasBackground.r, p.canvasBackground.g, p.canvasBackground.b,
                  p.canvasBackground.a, p.accent.r, p.accent.g, p.accent.b, p.accent.a});
    for (const Element* e : selected) {
        if (!e->isTwoPoint()) continue;
        for (const IntPoint end : {IntPoint{e->x1, e->y1}, IntPoint{e->x2, e->y2}}) {
            const FloatPoint c = gridToPixel(app.view, gridPoint(end));
            const FloatRect square{c.x - half, c.y - half, c.x + half, c.y + half};
            if (!meets(square, app.areas.canvas)) continue;
            gfx.mark(grown(square, 0.75f * s + 1), handleKind, [&](Gfx& g) {
                g.drawRoundRect(square, 2 * s, p.canvasBackground, 0, true);
                g.drawRoundRect(square, 2 * s, p.accent, 1.5f * s, false);
            });
        }
    }
}

// What the active placing tool would do: the translucent component where a press would put it,
// or the wire being drawn with its corner and a ring on the grid point under the mouse.
void paintPlacement(App& app, Gfx& gfx) {
    EditorState& editor = app.editor;
    if (!app.mouse.inCanvas || editor.currentTool == SelectTool) return;
    gfx.resetLocal();
    const Color accent = palette().accent;
    if (editor.currentTool == KindWire) {
        if (editor.dragState == DragState::Drawing) {
            std::vector<FloatPoint> path;
            for (IntPoint p : wirePath(editor.drawStart, editor.drawEnd))
                path.push_back(gridPoint(p));
            gfx.polyline(path, withAlpha(accent, 0.9f), 0.11f);
        }
        gfx.circle(gridPoint(editor.lastSnappedPoint), 0.25f, accent, 0.08f);
        return;
    }
    const Element* preview = positionPreview(editor);
    if (!preview) return;
    DrawContext context;
    context.range = 5;
    context.ansiSymbols = !app.settings.iecSymbols;
    gfx.opacity = 0.6f;
    preview->draw(gfx, context);
    gfx.opacity = 1;
    gfx.resetLocal();
}

void paintSelectionBox(const App& app, Gfx& gfx) {
    const EditorState& editor = app.editor;
    if (editor.dragState != DragState::BoxSelecting) return;
    const FloatPoint a = gridToPixel(app.view, editor.boxStart), b = gridToPixel(app.view, editor.boxEnd);
    const FloatRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    const Color accent = palette().accent;
    gfx.drawRoundRect(box, 2 * app.uiScale, withAlpha(accent, 0.08f), 0, true);
    gfx.drawRoundRect(box, 2 * app.uiScale, accent, 1, false);
}

void paintEmptyHint(const App& app, Gfx& gfx) {
    const FloatRect& r = app.areas.canvas;
    const float s = app.uiScale, cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const Color secondary = palette().textSecondary;
    gfx.drawText({cx, cy - 14 * s}, pick("Empty circuit", "Prázdny obvod"), {secondary, 20 * s, AlignCenter, true});
    gfx.drawText({cx, cy + 16 * s},
                 pick("Pick a component on the left and click here, or open a saved circuit (Ctrl+O).",
                      "Vyberte súčiastku vľavo a kliknite sem, alebo otvorte uložený obvod (Ctrl+O)."),
                 {secondary, 13.5f * s, AlignCenter});
}

} // namespace

FloatRect canvasInGrid(const App& app) {
    const FloatRect& r = app.areas.canvas;
    const FloatPoint a = pixelToGrid(app.view, r.left, r.top), b = pixelToGrid(app.view, r.right, r.bottom);
    return {a.x, a.y, b.x, b.y};
}

DrawContext canvasContext(const App& app) {
    const Settings& settings = app.settings;
    DrawContext context;
    context.range = app.voltageColourRange > 0 ? app.voltageColourRange : app.displayVoltageRange;
    context.showValues = settings.showValues;
    context.currentDots = settings.currentDots;
    context.wireColourMode = settings.wireColours;
    context.voltageColours = settings.voltageColours();
    context.ansiSymbols = !settings.iecSymbols;
    return context;
}

void paintCanvas(App& app, Gfx& gfx) {
    const FloatRect& r = app.areas.canvas;
    gfx.pushClip(r);
    const std::vector<const Element*> selected = selectedInSight(app);
    // The grid changes only with the view, and the circuit not with the selection or the
    // pointer: each is kept apart by a Gfx that keeps layers, and a frame that changes neither
    // copies them. While the simulation runs the circuit changes every frame, so it is painted
    // directly.
    gfx.drawRoundRect(r, 0, palette().canvasBackground, 0, true);
    gfx.layer(r, [&](Gfx& grid) { paintGrid(app, grid); });
    useView(app.view, gfx);
    paintSelection(app, gfx, selected);
    paintHover(app, gfx);
    const auto circuit = [&](Gfx& layer) {
        drawCircuit(layer, app.sim, canvasContext(app), &app.paintLayout);
    };
    if (app.simRunning)
        circuit(gfx);
    else
        gfx.layer(r, circuit);
    useView(app.view, gfx);
    paintConnectionMarks(app, gfx, selected);
    paintPlacement(app, gfx);
    paintSelectionBox(app, gfx);
    if (app.sim.circuit.elements.empty()) paintEmptyHint(app, gfx);
    paintCanvasInstruments(app, gfx);
    gfx.popClip();
}

} // namespace kestrovale
