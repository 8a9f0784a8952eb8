// Pin offsets, lead ends and outlines of the fixed-shape components, and the pin layout of
// the logic parts, which depends on their parameters.

#include "model/si_number.h"
#include "sim/diodes.h"
#include "sim/integrated.h"
#include "sim/logic.h"
#include "sim/reactive.h"
#include "sim/resistive.h"
#include "sim/transistors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrovale {

namespace {

// A pin outside the table gives T{} instead of reading out of bounds.
template <typename T, std::size_t N>
T entry(const std::array<T, N>& table, int i) {
    return i >= 0 && i < int(N) ? table[i] : T{};
}

} // namespace

// Pins 0 and 1 sit at the two ends, 4 apart; pin 2 sits above the middle at (2, −2).
IntPoint Pot::pinOffset(int pin) const { return entry(std::array<IntPoint, 3>{{{0, 0}, {4, 0}, {2, -2}}}, pin); }
FloatPoint Pot::leadEnd(int pin) const {
    return entry(std::array<FloatPoint, 3>{{{0.8f, 0}, {3.2f, 0}, {2, -1.2f}}}, pin);
}

// Pin 0 is on the left; pins 1 and 2 are on the right, one grid step above and below the axis.
IntPoint SPDT::pinOffset(int pin) const { return entry(std::array<IntPoint, 3>{{{0, 0}, {4, -1}, {4, 1}}}, pin); }
FloatPoint SPDT::leadEnd(int pin) const {
    return entry(std::array<FloatPoint, 3>{{{1, 0}, {3, -1}, {3, 1}}}, pin);
}

// Pins 0 and 1 form the left pair at x = 0, and pins 2 and 3 form the right pair at x = 4.
IntPoint Transformer::pinOffset(int pin) const {
    return entry(std::array<IntPoint, 4>{{{0, -2}, {0, 2}, {4, -2}, {4, 2}}}, pin);
}
FloatPoint Transformer::leadEnd(int pin) const {
    return entry(std::array<FloatPoint, 4>{{{1.4f, -1.6f}, {1.4f, 1.6f}, {2.6f, -1.6f}, {2.6f, 1.6f}}}, pin);
}

// Same pin offsets as MOSFET::pinOffset; only the lead ends differ.
IntPoint BJT::pinOffset(int pin) const { return entry(std::array<IntPoint, 3>{{{0, 0}, {3, -2}, {3, 2}}}, pin); }
FloatPoint BJT::leadEnd(int pin) const {
    return entry(std::array<FloatPoint, 3>{{{1.5f, 0}, {3, -1.3f}, {3, 1.3f}}}, pin);
}

IntPoint MOSFET::pinOffset(int pin) const { return entry(std::array<IntPoint, 3>{{{0, 0}, {3, -2}, {3, 2}}}, pin); }
FloatPoint MOSFET::leadEnd(int pin) const {
    return entry(std::array<FloatPoint, 3>{{{1.3f, 0}, {3, -0.75f}, {3, 0.75f}}}, pin);
}

IntPoint OpAmp::pinOffset(int pin) const { return entry(std::array<IntPoint, 3>{{{0, -1}, {0, 1}, {5, 0}}}, pin); }
FloatPoint OpAmp::leadEnd(int pin) const {
    return entry(std::array<FloatPoint, 3>{{{1, -1}, {1, 1}, {4.4f, 0}}}, pin);
}

// Pins 2 to 4 lie on the left edge at x = 0, pins 5 and 7 on the right edge at x = 7, pins 0 and 6
// along the top at y = −4, and pin 1 at the bottom.
IntPoint Timer555::pinOffset(int pin) const {
    return entry(std::array<IntPoint, 8>{{{5, -4}, {3, 4}, {0, 2}, {0, 0}, {0, -2}, {7, -1}, {2, -4}, {7, 1}}},
                 pin);
}
FloatPoint Timer555::leadEnd(int pin) const {
    return entry(
        std::array<FloatPoint, 8>{{{5, -3}, {3, 3}, {1, 2}, {1, 0}, {1, -2}, {6, -1}, {2, -3}, {6, 1}}}, pin);
}

// An edit that keeps the pin count keeps the output states: dropping them for a step could
// clock a flip-flop that follows.
void LogicBase::setPins(int inputs, int outputsWanted) {
    // Also checks the vector size, so an object whose counts already match but whose output vector
    // was never sized still gets one.
    if (inputs == inputCount && outputsWanted == outputCount && int(outputs.size()) == outputsWanted) return;
    inputCount = inputs;
    outputCount = outputsWanted;
    // A change of count restarts every output at false and its current at zero.
    outputs.assign(outputsWanted, false);
    outputCurrents.assign(outputsWanted, 0.0);
}

void Gate::applyProperties() {
    if (isNot()) {
        setPins(1, 1);
        return;
    }
    // Choice 0..2 gives 2 to 4 inputs; out-of-range or NaN values are clamped first.
    const int choice = clampedIndex(props[0].value, 0, 2);
    setPins(2 + choice, 1);
}

IntPoint Gate::pinOffset(int pin) const {
    // Pins numbered from inputCount upward are outputs: at x = 4 for NOT and at x = 5 for the
    // wider gates.
    if (pin >= inputCount) return {isNot() ? 4 : 5, 0};
    switch (inputCount) {
    case 1: return {0, 0};
    case 2: return {0, pin == 0 ? -1 : 1};
    // Three inputs sit at y = −1, 0 and 1.
    case 3: return {0, pin - 1};
    // Four inputs sit at y = −2, −1, 1 and 2, leaving the middle row free.
    default: return {0, entry(std::array<int, 4>{-2, -1, 1, 2}, pin)};
    }
}

FloatRect Gate::localBounds() const {
    if (isNot()) return {-0.1f, -1.3f, 4.1f, 1.3f};
    // The four-input body is taller, so it covers the pins at y = ±2.
    const float h = inputCount == 4 ? 2.6f : 1.6f;
    return {-0.1f, -h - 0.1f, 5.1f, h + 0.1f};
}

// A JK flip-flop has three inputs and a D flip-flop two; both have two outputs.
void FlipFlop::applyProperties() { setPins(isJK() ? 3 : 2, 2); }

IntPoint FlipFlop::pinOffset(int pin) const {
    if (isJK()) return entry(std::array<IntPoint, 5>{{{0, -1}, {0, 0}, {0, 1}, {5, -1}, {5, 1}}}, pin);
    return entry(std::array<IntPoint, 4>{{{0, -1}, {0, 1}, {5, -1}, {5, 1}}}, pin);
}

FloatPoint FlipFlop::leadEnd(int pin) const {
    const IntPoint offset = pinOffset(pin);
    // Inputs end their leads at x = 1 and outputs at x = 4, level with their pins.
    return {pin < inputCount ? 1.0f : 4.0f, float(offset.y)};
}

// No inputs and a single output, so the output state survives edits.
void LogicIn::applyProperties() { setPins(0, 1); }

// The size property is held to 0.3..6 whatever a file stored.
double Label::fontSize() const { return std::clamp(props[1].value, 0.3, 6.0); }

FloatRect Label::bounds() const {
    const std::string& text = props[0].text;
    std::size_t widest = 0, lines = 1, start = 0;
    // The loop runs to text.size() inclusive so the last line is measured too. Widths count code
    // points. For "ab\ncde" at size 1, widest is 3 and lines is 2, giving a box 1.5 + 0.4 wide and
    // 1.9 + 0.4 high.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n') continue;
        widest = std::max(widest, codePointCount(std::string_view(text).substr(start, i - start)));
        if (i < text.size()) ++lines;
        start = i + 1;
    }
    const double size = fontSize();
    return {float(x1 - 0.2), float(y1 - 0.2), float(x1 + std::max(widest * 0.5 * size, 1.0) + 0.2),
            float(y1 + lines * 0.95 * size + 0.2)};
}

// Choosing a colour sets the forward voltage typical of it; the voltage may then be edited alone.
void LED::onPropertyChanged(const Property& changed) {
    if (changed.key != "color") return;
    // Forward voltages in volts, indexed by the colour choice.
    static constexpr std::array<double, 6> forwardVoltages = {1.8, 2.2, 2.0, 3.1, 3.1, 2.0};
    const int colour = clampedIndex(props[0].value, 0, 5);
    // This runs only when the colour changes, so a forward voltage edited afterwards stays as
    // edited.
    props[1].value = forwardVoltages[colour];
}

} // namespace kestrovale
