#pragma once
// Pieces shared by the component symbols: frames, leads, current dots, text styles and the
// diode and resistor bodies. Symbols are drawn in grid units in the element's own frame.

#include "model/element.h"
#include "render/draw_context.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <span>
#include <string>
#include <vector>

namespace kestrovale::symbols {

// Leads and most outlines; every other stroke is a multiple of it.
constexpr float stroke = 0.11f;
// Inner fill of boxes and triangles: ink at this alpha.
constexpr float bodyFillAlpha = 0.06f;

// Length and centre of a two-point symbol, whose frame runs from pin 0 to pin 1 along local x.
struct Span {
    float length = 0;
    float centre = 0;
};

// Sets the frame of a two-point element and returns its span.
Span beginTwoPoint(Gfx& gfx, const Element& element);
// Sets the frame of a fixed-shape element.
void beginFixed(Gfx& gfx, const Element& element);

TextStyle valueStyle();
TextStyle designatorStyle();
TextStyle pinLetterStyle(float size, int align = AlignCenter);

// Leads from both pins to a centred body of length `body`; nothing when the body fills the span.
void drawTwoPinLeads(Gfx& gfx, const Element& element, const DrawContext& context, Span span, float body);
// Where each pin's lead meets the body, as the element declares it.
std::vector<FloatPoint> leadEnds(const Element& element);
// A straight lead from every pin offset to its lead end.
void drawPinLeads(Gfx& gfx, const Element& element, const DrawContext& context, std::span<const FloatPoint> ends);

// However long a part, one frame draws at most this many dots along it.
constexpr long long maxDotsPerPath = 2048;

// Current dots one unit apart along a path that starts at a pin, phase units from its start;
// only those the Gfx can show are drawn, at most maxDotsPerPath of them.
void drawDotsOnPath(Gfx& gfx, std::span<const FloatPoint> path, float phase);
// Dots along a two-point element, from pin 0 towards pin 1 for positive current.
void drawDotsAlong(Gfx& gfx, const Element& element, const DrawContext& context, Span span);
// Dots on every lead of a fixed-shape element that carries current.
void drawPinDots(Gfx& gfx, const Element& element, const DrawContext& context, std::span<const FloatPoint> ends);
// Whether pin `pin` shows dots: dots are on, the pin has a phase and carries current.
bool pinShowsDots(const Element& element, const DrawContext& context, int pin);

// A "+" polarity mark, left out of thumbnails.
TextStyle plusStyle();
void drawPlusMark(Gfx& gfx, const DrawContext& context, FloatPoint at, const TextStyle& style = plusStyle());

// Diode between the pins: leads, triangle in `fill`, cathode bar. Pin 0 is the anode.
void drawDiodeBody(Gfx& gfx, const Element& element, const DrawContext& context, Span span, Color fill);

// Resistor body between local x0 and x1; the ANSI zigzag shows the voltage along it.
struct ResistorBody {
    float x0 = 0;
    float x1 = 0;
    double vStart = 0;
    double vEnd = 0;
};
void drawResistorBody(Gfx& gfx, const DrawContext& context, const ResistorBody& body);

// Pin voltage i, or 0 before the first solution.
double pinVoltage(const Element& element, int pin);
// A property's value, by position.
double param(const Element& element, int index);

} // namespace kestrovale::symbols
