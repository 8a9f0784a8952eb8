#include "render/labels.h"

#include "model/si_number.h"
#include "render/draw_context.h"
#include "render/gfx.h"
#include "render/symbols/symbol_parts.h"
#include "render/theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

bool isHorizontalish(const Element& element) {
    return std::abs(element.x2 - element.x1) >= std::abs(element.y2 - element.y1);
}

FloatPoint midpoint(const Element& element) {
    return {float(element.x1 + element.x2) / 2, float(element.y1 + element.y2) / 2};
}

bool overlapsAnything(const FloatRect& r) { return r.right > r.left && r.bottom > r.top; }

float overlapArea(const FloatRect& a, const FloatRect& b) {
    const FloatRect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                           std::min(a.bottom, b.bottom)};
    return overlapsAnything(common) ? (common.right - common.left) * (common.bottom - common.top) : 0;
}

bool contains(const FloatRect& r, FloatPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

FloatRect inflated(const FloatRect& r, float by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Length of a wire inside a box, estimated from evenly spread samples.
float wireLengthInside(const Element& wire, const FloatRect& box) {
    const float dx = float(wire.x2 - wire.x1), dy = float(wire.y2 - wire.y1);
    const float length = std::sqrt(dx * dx + dy * dy);
    const int fine = int(std::floor(4 * length));
    const int samples = fine < 3 ? 2 : fine;
    float inside = 0;
    for (int k = 0; k < samples; ++k) {
        const float t = (float(k) + 0.5f) / float(samples);
        if (contains(box, {float(wire.x1) + dx * t, float(wire.y1) + dy * t})) inside += length / float(samples);
    }
    return inside;
}

struct Obstacle {
    const Element* element;
    FloatRect box;
};

std::vector<Obstacle> obstaclesOf(const ElementList& elements) {
    std::vector<Obstacle> obstacles;
    for (const ElementPtr& e : elements) {
        if (e->kind == KindWire) continue;
        // Two-point bounds reach 0.9 past the pins; the symbol itself is slimmer.
        obstacles.push_back({e.get(), e->isTwoPoint() ? inflated(e->bounds(), -0.35f) : e->bounds()});
    }
    return obstacles;
}

float sideCost(const Element& element, const FloatRect& box, const ElementList& elements,
               const std::vector<Obstacle>& obstacles, const std::vector<FloatRect>& placed) {
    const FloatRect area = inflated(box, 0.12f);
    float cost = 0;
    for (const Obstacle& o : obstacles)
        if (o.element != &element) cost += overlapArea(area, o.box);
    for (const ElementPtr& e : elements)
        if (e->kind == KindWire) cost += 0.6f * wireLengthInside(*e, area);
    for (const FloatRect& p : placed) cost += 1.5f * overlapArea(area, p);
    return cost;
}

int sideCount(const Element& element) { return element.isTwoPoint() ? 2 : 4; }

// The anchor of an end text: right of a part that points right, below one that points down.
int beyondEndAlign(const Element& element) {
    const int dx = element.x2 - element.x1, dy = element.y2 - element.y1;
    if (std::abs(dy) < std::abs(dx)) return AlignVCenter | (dx < 1 ? AlignRight : AlignLeft);
    return AlignHCenter | (dy < 0 ? AlignBottom : AlignTop);
}

// `gap` grid units past the second point, along the part.
FloatPoint beyondEnd(const Element& element, float gap) {
    const float dx = float(element.x2 - element.x1), dy = float(element.y2 - element.y1);
    const float length = std::sqrt(dx * dx + dy * dy);
    const FloatPoint direction = length < 1e-6f ? FloatPoint{1, 0} : FloatPoint{dx / length, dy / length};
    return {float(element.x2) + gap * direction.x, float(element.y2) + gap * direction.y};
}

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
    if (!isLabelCandidate(element) || side < 0 || side >= sideCount(element)) return std::nullopt;
    const LabelTexts texts = labelTexts(element);
    if (texts.count() == 0) return std::nullopt;
    const float w = std::max(float(codePointCount(texts.designator)) * characterWidth * 0.56f,
                             float(codePointCount(texts.value)) * characterWidth * 0.62f);
    const float e = lineHeight * float(texts.count());
    if (!element.isTwoPoint()) {
        const FloatRect r = element.bounds();
        const float cx = (r.left + r.right) / 2;
        switch (side) {
        case 0: return FloatRect{r.right + 0.3f, r.top + 0.05f, r.right + 0.3f + w, r.top + 0.05f + e};
        case 1: return FloatRect{r.left - 0.3f - w, r.top + 0.05f, r.left - 0.3f, r.top + 0.05f + e};
        case 2: return FloatRect{cx - w / 2, r.top - 0.2f - e, cx + w / 2, r.top - 0.2f};
        default: return FloatRect{cx - w / 2, r.bottom + 0.2f, cx + w / 2, r.bottom + 0.2f + e};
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

void layoutLabels(const ElementList& elements, bool showValues) {
    if (!showValues) return;
    const std::vector<Obstacle> obstacles = obstaclesOf(elements);
    std::vector<FloatRect> placed;
    for (const ElementPtr& e : elements) {
        if (!isLabelCandidate(*e)) continue;
        std::array<std::optional<float>, 4> costs;
        int best = -1;
        for (int side = 0; side < sideCount(*e); ++side) {
            const std::optional<FloatRect> box = labelBox(*e, side);
            if (!box) continue;
            costs[side] = sideCost(*e, *box, elements, obstacles, placed) + 0.01f * float(side);
            if (best < 0 || *costs[side] < *costs[best]) best = side;
        }
        if (best < 0) continue;
        // A label stays put unless another side is clearly better, so it does not flicker.
        const int kept = e->labelSide;
        if (kept >= 0 && kept < 4 && costs[kept] && *costs[kept] <= *costs[best] + 0.05f) best = kept;
        e->labelSide = best;
        placed.push_back(*labelBox(*e, best));
    }
}

void drawTwoPinLabels(Gfx& gfx, const Element& element, const DrawContext& context) {
    if (!labelsShown(element, context.showValues) || context.thumbnail) return;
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
    if (!context.showValues || context.thumbnail) return;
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
