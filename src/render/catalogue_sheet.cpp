/*
 * Places one element of every kind in a grid of cells seven columns wide, then paints each symbol
 * with a framed cell and its kind's name. buildCatalogueSheet creates, designates, sizes and
 * centres the elements; drawCatalogueSheet lays out the labels and paints by index, relying on
 * elements and cells being in the same order. cataloguePicture wraps the sheet in an export frame
 * with values shown.
 */
#include "render/catalogue_sheet.h"

#include "render/draw_context.h"
#include "render/gfx.h"
#include "render/labels.h"
#include "render/theme.h"

#include <cmath>
#include <memory>

namespace kestrovale {

namespace {

constexpr int columns = 7;
constexpr float cellWidth = 13;
constexpr float cellHeight = 10;
constexpr float nameHeight = 1.2f; // the strip under each cell that holds the name

// A two-point kind spans its single-click placement; a wire, which is always dragged, gets four units.
void placeAtOrigin(Element& element) {
    if (!element.isTwoPoint()) return;
    const ComponentInfo& info = element.info();
    // A kind whose default offset is zero has no single-click size and is treated as dragged.
    const bool dragged = info.defaultDx == 0 && info.defaultDy == 0;
    element.x2 = dragged ? 4 : info.defaultDx;
    element.y2 = dragged ? 0 : info.defaultDy;
}

// Grid points stay integers, so the symbol is centred to the nearest unit.
void centreIn(Element& element, const FloatRect& area) {
    const FloatRect b = element.bounds();
    // The element moves by the difference between the two centres, rounded: area 0 to 13 and
    // bounds 0 to 4 give 4.5, which lround makes 5.
    const int dx = int(std::lround((area.left + area.right - b.left - b.right) / 2));
    const int dy = int(std::lround((area.top + area.bottom - b.top - b.bottom) / 2));
    element.x1 += dx;
    element.x2 += dx;
    element.y1 += dy;
    element.y2 += dy;
}

} // namespace

CatalogueSheet buildCatalogueSheet() {
    CatalogueSheet sheet;
    for (int kind = 0; kind < kindCount; ++kind) {
        // Row-major order: kind 9 goes to column 2 of row 1, at left 26 and top 10.
        const float left = float(kind % columns) * cellWidth, top = float(kind / columns) * cellHeight;
        const FloatRect cell{left, top, left + cellWidth, top + cellHeight};
        Element& element = sheet.circuit.add(createElement(kind));
        assignDesignator(element, sheet.circuit);
        placeAtOrigin(element);
        // The symbol is centred in the cell above the name strip.
        centreIn(element, {cell.left, cell.top, cell.right, cell.bottom - nameHeight});
        sheet.cells.push_back(cell);
    }
    // Rounded up, so 15 kinds give three rows.
    const int rows = (kindCount + columns - 1) / columns;
    sheet.bounds = {0, 0, columns * cellWidth, float(rows) * cellHeight};
    return sheet;
}

void drawCatalogueSheet(Gfx& gfx, CatalogueSheet& sheet, const DrawContext& context) {
    // Labels are laid out on every draw so their sides suit the context's showValues.
    layoutLabels(sheet.circuit.elements, context.showValues);
    const TextStyle nameStyle{.color = palette().textPrimary, .size = 0.62f, .align = AlignHCenter | AlignBottom,
                              .bold = true};
    for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
        const Element& element = *sheet.circuit.elements[i];
        const FloatRect& cell = sheet.cells[i];
        gfx.resetLocal();
        // The frame is inset 0.2 grid units on each side, and its corner radius grows with the
        // scale.
        const FloatPoint a = gfx.gridToPixel({cell.left + 0.2f, cell.top + 0.2f}),
                         b = gfx.gridToPixel({cell.right - 0.2f, cell.bottom - 0.2f});
        gfx.drawRoundRect({a.x, a.y, b.x, b.y}, 0.3f * gfx.scale, palette().border, 1, false);
        element.draw(gfx, context);
        gfx.gridText({(cell.left + cell.right) / 2, cell.bottom - 0.45f}, element.info().name, nameStyle);
    }
}

Picture cataloguePicture(bool ansiSymbols) {
    // The shared pointer keeps the sheet alive inside the copied painting lambda for as long as
    // the Picture holds it.
    auto sheet = std::make_shared<CatalogueSheet>(buildCatalogueSheet());
    const DrawContext context{.showValues = true, .ansiSymbols = ansiSymbols};
    return framePicture(exportFrameFor(sheet->bounds),
                        [sheet, context](Gfx& gfx) { drawCatalogueSheet(gfx, *sheet, context); });
}

} // namespace kestrovale
