#pragma once
// One sheet with every component kind drawn at its placement size, named, in catalogue order:
// a page for the manual and a picture the self-check compares.

#include "model/circuit.h"
#include "render/png_export.h"

#include <vector>

namespace kestrovale {

class Gfx;
struct DrawContext;

struct CatalogueSheet {
    Circuit circuit; // one element per kind, with its designator
    std::vector<FloatRect> cells; // the cell of each element, in the same order
    FloatRect bounds; // all cells
};

CatalogueSheet buildCatalogueSheet();

// The symbols with their labels, and each kind's name under its cell.
void drawCatalogueSheet(Gfx& gfx, CatalogueSheet& sheet, const DrawContext& context);

// The whole sheet with values shown, in the palette in force.
Picture cataloguePicture(bool ansiSymbols);

} // namespace kestrovale
