#pragma once
// Designators and value texts beside the symbols, and the layout that picks for every element
// the side where its labels collide least with other symbols, wires and labels.

#include "model/element.h"
#include "render/gfx.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Chooses every element's labelSide; nothing happens when values are hidden. Each box is
// weighed against its neighbours only, found through spatial indexes.
void layoutLabels(const ElementList& elements, bool showValues);

// The labels' layout and the area each element paints into, worked out again only when something
// they depend on changed: an edit, the texts that follow the running circuit (readings, a blown
// fuse), whether values show or the language. Not the zoom: boxes are in grid units, and laying
// 100,000 labels out again would hold up every notch of the wheel. A window keeps one, so that an
// idle repaint or a zoom of a large circuit costs little; telling that nothing changed looks at
// the elements whose texts follow the run only.
class PaintLayout {
public:
    struct Inputs {
        bool showValues = false;
        // Counts the edits of the circuit: elements, their places, designators and parameters are
        // taken to have changed only when it did.
        std::uint64_t circuitEdits = 0;
    };
    // Lays the labels out when needed; true when it did.
    bool update(const ElementList& elements, const Inputs& inputs);
    // While a drag carries the selection: the extents of the selected elements and of the wires
    // (whose ends follow moving pins) move along, with the labels on the sides they had, and
    // nothing is laid out; the next update after the drop lays out again. False, with nothing
    // done, when there is no layout of this list to follow from.
    bool follow(const ElementList& elements, bool showValues);
    // Per element, in list order: the grid rectangle its symbol, glow, labels and end text stay in.
    const std::vector<FloatRect>& paintExtents() const { return extents; }
    // The extents follow a drag: the simulator does not know the circuit as it is painted yet.
    bool followsADrag() const { return following; }

private:
  // What the layout was made for.
  struct Basis {
      std::uint64_t edits = 0;
      std::size_t count = 0;
      bool showValues = false;
      int language = 0;
      friend bool operator==(const Basis&, const Basis&) = default;
  };
  Basis basis;
  std::vector<std::size_t> textsFollowingTheRun; // the elements whose texts change as it runs
  std::uint64_t runningTextsDigest = 0;
  std::uint64_t runningTexts(const ElementList& elements) const;
  bool valid = false;
  bool following = false;
  std::vector<FloatRect> extents;
};

// Whether the element's designator and value are drawn: meters show them even with values hidden.
bool labelsShown(const Element& element, bool showValues);

// The own text of a one-pin or logic symbol (rail, probe, logic input, clock, logic output),
// which stands beyond its far end, in grid coordinates.
struct EndText {
    std::string text;
    FloatPoint at;
    TextStyle style;
};
// Nothing for other kinds, in thumbnails, and when the symbol has nothing to say.
std::optional<EndText> endText(const Element& element, const DrawContext& context);
void drawEndText(Gfx& gfx, const EndText& text);
// The grid rectangle the text covers, by the same estimate of character widths as label boxes.
FloatRect endTextBox(const EndText& text);

// Labels of a two-pin element on its labelSide.
void drawTwoPinLabels(Gfx& gfx, const Element& element, const DrawContext& context);
// Labels of a fixed-shape element beside its bounds on its labelSide.
void drawFixedLabels(Gfx& gfx, const Element& element, const DrawContext& context);

} // namespace kestrovale
