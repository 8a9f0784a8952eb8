#include "render/labels.h"

#include "model/si_number.h"
#include "model/translation.h"
#include "render/draw_context.h"
#include "render/gfx.h"
#include "render/grid_index.h"
#include "render/symbols/symbol_parts.h"
#include "render/theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kestrovale {

namespace {

// Labels are sized by an estimate of 0.56 × font size per character, not by measured text.
constexpr float characterWidth = 0.56f;
constexpr float lineHeight = 0.72f;

struct LabelTexts {
    std::string designator;
    std::string value;
    int count() const { return int(!designator.empty()) + int(!value.empty()); }
};

LabelTexts labelTexts(const Element& element) { return {element.label, element.valueText()}; }

// Texts stacked from `first`, one `step` apart vertically; an empty text leaves its place to the other.
struct LabelStack {
    FloatPoint first{};
    float step = 0;
    int align = 0;
    bool designatorFirst = true;
};

// Whether the labels come out large enough to read: when not, they are left out before their
// texts are even made, which on a zoomed-out large circuit would be thousands of numbers a frame.
bool labelsLegible(const Gfx& gfx) {
    const float largest = std::max(symbols::designatorStyle().size, symbols::valueStyle().size);
    return largest * gfx.scale >= minimumTextPixels;
}

void drawStack(Gfx& gfx, const LabelTexts& texts, const LabelStack& stack) {
    TextStyle designator = symbols::designatorStyle(), value = symbols::valueStyle();
    designator.align = value.align = stack.align;
    const std::array<std::pair<const std::string*, TextStyle>, 2> ordered =
        stack.designatorFirst ? std::array{std::pair{&texts.designator, designator}, std::pair{&texts.value, value}}
                              : std::array{std::pair{&texts.value, value}, std::pair{&texts.designator, designator}};
    FloatPoint at = stack.first;
    for (const auto& [text, style] : ordered) {
        if (text->empty()) continue;
        gfx.gridText(at, *text, style);
        at.y += stack.step;
    }
}

// The part's extent along x and y, in 64 bits: ends at opposite edges of the grid are 2^32 apart.
std::int64_t spanX(const Element& e) {
    return std::int64_t(e.x2) - e.x1;
}
std::int64_t spanY(const Element& e) {
    return std::int64_t(e.y2) - e.y1;
}

bool isHorizontalish(const Element& element) {
    return std::llabs(spanX(element)) >= std::llabs(spanY(element));
}

FloatPoint midpoint(const Element& element) {
    return {float((double(element.x1) + element.x2) / 2), float((double(element.y1) + element.y2) / 2)};
}

double overlapArea(const FloatRect& a, const FloatRect& b) {
    const double width = double(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const double height = double(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

FloatRect inflated(const FloatRect& r, float by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Length of a wire inside a box as n evenly spread samples estimate it (each inside, edges
// included, counts length / n), counted without visiting the samples: a wire may be billions of
// units long.
double wireLengthInside(const Element& wire, const FloatRect& box) {
    const double x = wire.x1, y = wire.y1, dx = spanX(wire), dy = spanY(wire);
    const double length = std::hypot(dx, dy);
    const double fine = std::floor(4 * length);
    const double samples = fine < 3 ? 2 : fine;
    // The stretch [lo, hi] of the wire (0 at its first end, 1 at its second) inside the box.
    double lo = 0, hi = 1;
    const auto clip = [&](double start, double delta, double min, double max) {
        if (delta == 0) return start >= min && start <= max;
        const double t0 = (min - start) / delta, t1 = (max - start) / delta;
        lo = std::max(lo, std::min(t0, t1));
        hi = std::min(hi, std::max(t0, t1));
        return lo <= hi;
    };
    if (!clip(x, dx, box.left, box.right) || !clip(y, dy, box.top, box.bottom)) return 0;
    // Sample k lies at (k + 0.5) / n.
    const double first = std::max(0.0, std::ceil(lo * samples - 0.5));
    const double last = std::min(samples - 1, std::floor(hi * samples - 0.5));
    return last >= first ? (last - first + 1) * length / samples : 0;
}

FloatRect segmentBox(const Element& wire) {
    return {float(std::min(wire.x1, wire.x2)), float(std::min(wire.y1, wire.y2)),
            float(std::max(wire.x1, wire.x2)), float(std::max(wire.y1, wire.y2))};
}

int sideCount(const Element& element) {
    return element.isTwoPoint() ? 2 : 4;
}

// The anchor of an end text: right of a part that points right, below one that points down.
int beyondEndAlign(const Element& element) {
    const std::int64_t dx = spanX(element), dy = spanY(element);
    if (std::llabs(dy) < std::llabs(dx)) return AlignVCenter | (dx < 1 ? AlignRight : AlignLeft);
    return AlignHCenter | (dy < 0 ? AlignBottom : AlignTop);
}

// `gap` grid units past the second point, along the part.
FloatPoint beyondEnd(const Element& element, float gap) {
    const double dx = double(spanX(element)), dy = double(spanY(element));
    const double length = std::hypot(dx, dy);
    const double ux = length < 1e-6 ? 1 : dx / length, uy = length < 1e-6 ? 0 : dy / length;
    return {float(element.x2 + gap * ux), float(element.y2 + gap * uy)};
}

// The box on a side for the element's texts; the element is a candidate and the side its own.
FloatRect boxOnSide(const Element& element, const LabelTexts& texts, int side) {
    const float w = std::max(float(codePointCount(texts.designator)) * characterWidth * 0.56f,
                             float(codePointCount(texts.value)) * characterWidth * 0.62f);
    const float e = lineHeight * float(texts.count());
    if (!element.isTwoPoint()) {
        const FloatRect r = element.bounds();
        const float cx = (r.left + r.right) / 2;
        switch (side) {
        case 0:
            return {r.right + 0.3f, r.top + 0.05f, r.right + 0.3f + w, r.top + 0.05f + e};
        case 1:
            return {r.left - 0.3f - w, r.top + 0.05f, r.left - 0.3f, r.top + 0.05f + e};
        case 2:
            return {cx - w / 2, r.top - 0.2f - e, cx + w / 2, r.top - 0.2f};
        default:
            return {cx - w / 2, r.bottom + 0.2f, cx + w / 2, r.bottom + 0.2f + e};
        }
    }
    const FloatPoint m = midpoint(element);
    const float g = labelGap(element);
    if (isHorizontalish(element))
        return side == 0 ? FloatRect{m.x - w / 2, m.y - g - e, m.x + w / 2, m.y - g}
                         : FloatRect{m.x - w / 2, m.y + g, m.x + w / 2, m.y + g + e};
    return side == 0 ? FloatRect{m.x + g, m.y - e / 2, m.x + g + w, m.y + e / 2}
                     : FloatRect{m.x - g - w, m.y - e / 2, m.x - g, m.y + e / 2};
}

std::optional<FloatRect> shownBox(const Element& element, const LabelTexts& texts, int side) {
    if (!isLabelCandidate(element) || side < 0 || side >= sideCount(element) || texts.count() == 0)
        return std::nullopt;
    return boxOnSide(element, texts, side);
}

// What the layout weighs a box against: symbols, wires and the boxes placed before it, each
// found through an index of its own so that a box is only compared with its neighbours.
class LayoutObstacles {
public:
    explicit LayoutObstacles(const ElementList& elements) {
        for (const ElementPtr& e : elements) {
            if (e->kind == KindWire) {
                wires.insert(int(wireList.size()), segmentBox(*e));
                wireList.push_back(e.get());
                continue;
            }
            // Two-point bounds reach 0.9 past the pins; the symbol itself is slimmer.
            const FloatRect box = e->isTwoPoint() ? inflated(e->bounds(), -0.35f) : e->bounds();
            symbols.insert(int(symbolList.size()), box);
            symbolList.push_back({e.get(), box});
        }
    }

    double cost(const Element& element, const FloatRect& box) {
        const FloatRect area = inflated(box, 0.12f);
        double cost = 0;
        for (int id : near(symbols, area))
            if (symbolList[id].element != &element) cost += overlapArea(area, symbolList[id].box);
        for (int id : near(wires, area)) cost += 0.6 * wireLengthInside(*wireList[id], area);
        for (int id : near(placed, area)) cost += 1.5 * overlapArea(area, placedList[id]);
        return cost;
    }

    void place(const FloatRect& box) {
        placed.insert(int(placedList.size()), box);
        placedList.push_back(box);
    }

private:
    struct Symbol {
        const Element* element;
        FloatRect box;
    };
    GridIndex symbols, wires, placed;
    std::vector<Symbol> symbolList;
    std::vector<const Element*> wireList;
    std::vector<FloatRect> placedList;
    std::vector<int> found;

    const std::vector<int>& near(const GridIndex& index, const FloatRect& area) {
        found.clear();
        index.search(area, found);
        return found;
    }
};

// What the layout reads of an element: nothing for one that gets no labels.
LabelTexts candidateTexts(const Element& element) {
    return isLabelCandidate(element) ? labelTexts(element) : LabelTexts{};
}

std::vector<LabelTexts> textsOf(const ElementList& elements) {
    std::vector<LabelTexts> texts;
    texts.reserve(elements.size());
    for (const ElementPtr& e : elements)
        texts.push_back(candidateTexts(*e));
    return texts;
}

void layOut(const ElementList& elements, const std::vector<LabelTexts>& texts) {
    LayoutObstacles obstacles(elements);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Element& e = *elements[i];
        std::array<std::optional<double>, 4> costs;
        int best = -1;
        for (int side = 0; side < sideCount(e); ++side) {
            const std::optional<FloatRect> box = shownBox(e, texts[i], side);
            if (!box) continue;
            costs[side] = obstacles.cost(e, *box) + 0.01 * side;
            if (best < 0 || *costs[side] < *costs[best]) best = side;
        }
        if (best < 0) continue;
        // A label stays put unless another side is clearly better, so it does not flicker.
        const int kept = e.labelSide;
        if (kept >= 0 && kept < 4 && costs[kept] && *costs[kept] <= *costs[best] + 0.05) best = kept;
        e.labelSide = best;
        obstacles.place(boxOnSide(e, texts[i], best));
    }
}

// Meters show readings, fuses and LEDs their state and probes their voltage: these texts
// change while the circuit runs, without an edit.
bool textFollowsTheRun(const Element& e) {
    return e.kind == KindVoltmeter || e.kind == KindAmmeter || e.kind == KindFuse || e.kind == KindLED ||
           e.kind == KindProbe;
}

// Around the bounds: glows and strokes reach a little beyond them, texts sit beside them.
constexpr float paintMargin = 1.5f;

// The text a one-pin or logic symbol writes, empty when it writes none.
std::string endTextOf(const Element& element, const DrawContext& context) {
    switch (element.kind) {
    case KindRail: return element.valueText();
    case KindProbe:
        return element.label.empty() ? element.valueText() : element.label + ": " + element.valueText();
    case KindLogicIn: return element.label;
    case KindClock:
        if (!context.showValues) return element.label;
        return element.label + (element.label.empty() ? "" : "  ") + element.valueText();
    case KindLogicOut: return element.label;
    default: return {};
    }
}

} // namespace

float labelGap(const Element& element) {
    switch (element.kind) {
    case KindResistor:
    case KindInductor:
    case KindFuse: return 0.85f;
    case KindLamp:
    case KindBattery: return 1.25f;
    case KindDC:
    case KindAC:
    case KindSquare:
    case KindCurrentSource: return 1.4f;
    case KindSwitch: return 1.15f;
    case KindPushButton: return 1.6f;
    case KindDiode: return 0.95f;
    case KindZener: return 1.1f;
    case KindLED: return 1.85f;
    default: return 1.2f; // capacitor, meters
    }
}

bool labelsShown(const Element& element, bool showValues) {
    return showValues || element.kind == KindVoltmeter || element.kind == KindAmmeter;
}

std::optional<EndText> endText(const Element& element, const DrawContext& context) {
    if (context.thumbnail) return std::nullopt;
    std::string text = endTextOf(element, context);
    if (text.empty()) return std::nullopt;
    const int align = beyondEndAlign(element);
    switch (element.kind) {
    case KindRail:
        return EndText{std::move(text), beyondEnd(element, 0.3f),
                       {.color = palette().textPrimary, .size = 0.62f, .align = align, .bold = true}};
    case KindProbe:
        return EndText{std::move(text), beyondEnd(element, 0.55f),
                       {.color = palette().textPrimary, .size = 0.6f, .align = align, .bold = true}};
    default: // the logic parts, beside their box or lamp
        return EndText{std::move(text), beyondEnd(element, 0.3f),
                       {.color = palette().textSecondary, .size = 0.58f, .align = align, .bold = true}};
    }
}

void drawEndText(Gfx& gfx, const EndText& text) { gfx.gridText(text.at, text.text, text.style); }

FloatRect endTextBox(const EndText& text) {
    const float w = float(codePointCount(text.text)) * characterWidth * text.style.size;
    const float h = text.style.size * 1.3f;
    const int horizontal = text.style.align & 3, vertical = text.style.align & 12;
    const float left = horizontal == AlignRight     ? text.at.x - w
                       : horizontal == AlignHCenter ? text.at.x - w / 2
                                                    : text.at.x;
    const float top = vertical == AlignBottom    ? text.at.y - h
                      : vertical == AlignVCenter ? text.at.y - h / 2
                                                 : text.at.y;
    return {left, top, left + w, top + h};
}

bool isLabelCandidate(const Element& element) {
    if (element.kind == KindWire || element.kind == KindTimer555 || element.kind == KindText) return false;
    return !element.isTwoPoint() || element.pinCount() == 2;
}

std::optional<FloatRect> labelBox(const Element& element, int side) {
    if (!isLabelCandidate(element)) return std::nullopt;
    return shownBox(element, labelTexts(element), side);
}

void layoutLabels(const ElementList& elements, bool showValues) {
    if (showValues) layOut(elements, textsOf(elements));
}

namespace {

// The symbol, its labels on their side and its end text, with a margin.
FloatRect paintExtent(const Element& e, const LabelTexts& texts, const DrawContext& context) {
    FloatRect box = e.bounds();
    if (labelsShown(e, context.showValues))
        if (const std::optional<FloatRect> label = shownBox(e, texts, e.labelSide)) box = unite(box, *label);
    if (const std::optional<EndText> text = endText(e, context)) box = unite(box, endTextBox(*text));
    return inflated(box, paintMargin);
}

} // namespace

bool PaintLayout::update(const ElementList& elements, const Inputs& inputs) {
    const Basis now{inputs.circuitEdits, elements.size(), inputs.showValues, currentLanguage};
    // Extents that followed a drag no longer match the basis they were laid out for.
    if (valid && !following && now == basis && runningTexts(elements) == runningTextsDigest) return false;
    const bool showValues = inputs.showValues;
    const std::vector<LabelTexts> texts = textsOf(elements);
    if (showValues) layOut(elements, texts);
    DrawContext context;
    context.showValues = showValues;
    extents.clear();
    extents.reserve(elements.size());
    textsFollowingTheRun.clear();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        extents.push_back(paintExtent(*elements[i], texts[i], context));
        if (textFollowsTheRun(*elements[i])) textsFollowingTheRun.push_back(i);
    }
    basis = now;
    runningTextsDigest = runningTexts(elements);
    valid = true;
    following = false;
    return true;
}

std::uint64_t PaintLayout::runningTexts(const ElementList& elements) const {
    std::uint64_t digest = 0xCBF29CE484222325ULL;
    for (const std::size_t i : textsFollowingTheRun)
        digest = (digest ^ std::hash<std::string>{}(elements[i]->valueText())) * 0x100000001B3ULL;
    return digest;
}

bool PaintLayout::follow(const ElementList& elements, bool showValues) {
    if (!valid || extents.size() != elements.size()) return false;
    DrawContext context;
    context.showValues = showValues;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = *elements[i];
        if (e.selected || e.kind == KindWire) extents[i] = paintExtent(e, candidateTexts(e), context);
    }
    following = true;
    return true;
}

void drawTwoPinLabels(Gfx& gfx, const Element& element, const DrawContext& context) {
    if (!labelsShown(element, context.showValues) || context.thumbnail || !labelsLegible(gfx)) return;
    const LabelTexts texts = labelTexts(element);
    if (texts.count() == 0) return;
    const FloatPoint m = midpoint(element);
    const float gap = labelGap(element);
    const bool below = element.labelSide == 1;
    if (isHorizontalish(element)) {
        drawStack(gfx, texts,
                  below ? LabelStack{{m.x, m.y + gap}, 0.68f, AlignHCenter | AlignTop, true}
                        : LabelStack{{m.x, m.y - gap}, -0.72f, AlignHCenter | AlignBottom, false});
        return;
    }
    const float firstY = texts.count() == 2 ? m.y - 0.38f : m.y;
    drawStack(gfx, texts,
              below ? LabelStack{{m.x - gap, firstY}, 0.76f, AlignRight | AlignVCenter, true}
                    : LabelStack{{m.x + gap, firstY}, 0.76f, AlignLeft | AlignVCenter, true});
}

void drawFixedLabels(Gfx& gfx, const Element& element, const DrawContext& context) {
    if (!context.showValues || context.thumbnail || !labelsLegible(gfx)) return;
    const LabelTexts texts = labelTexts(element);
    if (texts.count() == 0) return;
    const FloatRect r = element.bounds();
    const float cx = (r.left + r.right) / 2;
    switch (element.labelSide) {
    case 1: drawStack(gfx, texts, {{r.left - 0.3f, r.top + 0.4f}, 0.75f, AlignRight | AlignVCenter, true}); break;
    case 2: drawStack(gfx, texts, {{cx, r.top - 0.2f}, -0.72f, AlignHCenter | AlignBottom, false}); break;
    case 3: drawStack(gfx, texts, {{cx, r.bottom + 0.2f}, 0.68f, AlignHCenter | AlignTop, true}); break;
    default: drawStack(gfx, texts, {{r.right + 0.3f, r.top + 0.4f}, 0.75f, AlignLeft | AlignVCenter, true}); break;
    }
}

} // namespace kestrovale
