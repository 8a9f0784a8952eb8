#pragma once
// Designators and value texts beside the symbols, and the layout that picks for every element
// the side where its labels collide least with other symbols, wires and labels.

#include "model/element.h"

#include <optional>

namespace kestrovale {

class Gfx;
struct DrawContext;

// Distance of a two-pin element's labels from its axis, per kind.
float labelGap(const Element& element);

// Whether the layout gives the element a label at all (wires, the 555, notes and one-pin parts have none).
bool isLabelCandidate(const Element& element);

// The grid rectangle the designator and value text occupy on `side`; nothing without texts,
// for non-candidates, and for sides 2 and 3 of two-pin elements.
std::optional<FloatRect> labelBox(const Element& element, int side);

// Chooses every element's labelSide; nothing happens when values are hidden.
void layoutLabels(const ElementList& elements, bool showValues);

// Labels of a two-pin element on its labelSide; `always` shows them even with values hidden.
void drawTwoPinLabels(Gfx& gfx, const Element& element, const DrawContext& context, bool always = false);
// Labels of a fixed-shape element beside its bounds on its labelSide.
void drawFixedLabels(Gfx& gfx, const Element& element, const DrawContext& context);

} // namespace kestrovale
