/*
 * Maps element-local geometry to the grid: the mirror flag flips local y first, then the low two
 * bits of rotation turn the point in quarter turns about (x1, y1). Two-point kinds skip this and
 * use their end points directly. Also derives readings from pin voltages and pinCurrent(),
 * advances the current-dot phases, and finds and appends properties.
 */
#include "model/element.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace kestrovale {

int clampedIndex(double value, int lo, int hi) {
    // NaN must be caught before the cast. Truncation then clamping keeps the conversion in range:
    // 7.6 with 0..5 gives 5, and -0.5 truncates to 0.
    if (std::isnan(value)) return lo;
    return int(std::clamp(std::trunc(value), double(lo), double(hi)));
}

FloatPoint Element::toWorld(FloatPoint local) const {
    const float dx = local.x;
    const float dy = mirrored ? -local.y : local.y;
    const float ox = float(x1), oy = float(y1);
    // & 3 also folds negative counts, e.g. -1 becomes 3. In case 1 the local point (1, 0) lands at
    // (x1, y1 + 1), so a quarter turn maps +x onto +y.
    switch (rotation & 3) {
    case 1: return {ox - dy, oy + dx};
    case 2: return {ox - dx, oy - dy};
    case 3: return {ox + dy, oy - dx};
    default: return {ox + dx, oy + dy};
    }
}

IntPoint Element::pinPosition(int pin) const {
    // For two-point kinds, any pin other than 0 maps to the second end point.
    if (isTwoPoint()) return pin == 0 ? IntPoint{x1, y1} : IntPoint{x2, y2};
    const IntPoint offset = pinOffset(pin);
    const long long dx = offset.x;
    const long long dy = mirrored ? -offset.y : offset.y;
    // In 64 bits, then held at the grid's edge: a pin of a part placed at the limit of the
    // grid must not wrap around to the other side.
    const auto at = [](long long x, long long y) {
        return IntPoint{int(std::clamp<long long>(x, INT_MIN, INT_MAX)), int(std::clamp<long long>(y, INT_MIN, INT_MAX))};
    };
    switch (rotation & 3) {
    case 1: return at(x1 - dy, y1 + dx);
    case 2: return at(x1 - dx, y1 - dy);
    case 3: return at(x1 + dy, y1 - dx);
    default: return at(x1 + dx, y1 + dy);
    }
}

FloatRect Element::bounds() const {
    if (isTwoPoint()) {
        // A 0.9 margin on every side, so even a horizontal wire gets a box 1.8 high.
        return {float(std::min(x1, x2)) - 0.9f, float(std::min(y1, y2)) - 0.9f,
                float(std::max(x1, x2)) + 0.9f, float(std::max(y1, y2)) + 0.9f};
    }
    const FloatRect local = localBounds();
    const FloatPoint corners[4] = {toWorld({local.left, local.top}), toWorld({local.right, local.top}),
                                   toWorld({local.right, local.bottom}), toWorld({local.left, local.bottom})};
    // Quarter turns keep the rectangle axis-aligned, so growing a box from the four turned corners
    // gives the exact bounds.
    FloatRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const FloatPoint& c : corners) {
        box.left = std::min(box.left, c.x);
        box.top = std::min(box.top, c.y);
        box.right = std::max(box.right, c.x);
        box.bottom = std::max(box.bottom, c.y);
    }
    return box;
}

bool Element::hitTest(FloatPoint p, float tolerance) const {
    if (isTwoPoint())
        return distanceToSegment(p, {float(x1), float(y1)}, {float(x2), float(y2)}) <= tolerance;
    const FloatRect box = bounds();
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

// Vector sizes are kept and only the values are zeroed; node numbers are left as they are.
void Element::resetState() {
    currentValue = 0;
    std::fill(pinVoltages.begin(), pinVoltages.end(), 0.0);
    std::fill(dotPhases.begin(), dotPhases.end(), 0.0f);
}

double Element::firstEdgeAfter(double) const {
    return std::numeric_limits<double>::infinity();
}

double Element::power() const {
    const int n = std::min(pinCount(), int(pinVoltages.size()));
    double total = 0;
    for (int i = 0; i < n; ++i) total += pinCurrent(i) * pinVoltages[i];
    return total;
}

double Element::voltage() const {
    const auto at = [this](int pin) {
        // A pin of −1 (ground) or any index past the stored voltages reads 0 V.
        return pin >= 0 && std::size_t(pin) < pinVoltages.size() ? pinVoltages[pin] : 0.0;
    };
    const PinPair pins = voltagePins();
    return at(pins.plus) - at(pins.minus);
}

double Element::current() const {
    const CurrentPin c = currentPin();
    return c.sign * pinCurrent(c.pin);
}

void Element::animateDots(float dt, float gain) {
    const bool twoPoint = isTwoPoint();
    // Two-point kinds animate one phase from currentValue; other kinds animate one phase per pin.
    const int n = twoPoint ? 1 : pinCount();
    dotPhases.resize(std::max(n, 0), 0.0f);
    for (int i = 0; i < n; ++i) {
        const double current = twoPoint ? currentValue : pinCurrent(i);
        if (!(std::fabs(current) >= 1e-9)) continue; // also skips NaN
        // Speed grows with the square root of the current: 0.01 A at gain 1 gives 5·0.1 = 0.5
        // phase per second, and the direction follows the sign, limited to ±8.
        double speed = 5.0 * std::sqrt(std::fabs(current) * gain);
        speed = std::clamp(std::copysign(speed, current), -8.0, 8.0);
        const double phase = dotPhases[i] + speed * dt;
        // Keeps the phase in [0, 1) for either direction: −0.2 becomes 0.8.
        dotPhases[i] = float(phase - std::floor(phase));
        if (dotPhases[i] >= 1.0f) dotPhases[i] = 0.0f; // float rounding of a phase just below 1
    }
}

std::string Element::displayName() const {
    const std::string name = info().name;
    return label.empty() ? name : label + " – " + name;
}

Property* Element::prop(std::string_view key) {
    for (Property& p : props)
        if (p.key == key) return &p;
    return nullptr;
}

const Property* Element::prop(std::string_view key) const {
    // Shares the one lookup; the const overload hands back a const pointer, so the cast never
    // leads to writing through a const element.
    return const_cast<Element*>(this)->prop(key);
}

int Element::addProperty(std::string key, std::string label, std::string unit, double value,
                         PropertyType type) {
    Property p;
    p.key = std::move(key);
    p.label = std::move(label);
    p.unit = std::move(unit);
    p.type = type;
    p.value = value;
    props.push_back(std::move(p));
    // The index of the new property, used by callers as props[index].
    return int(props.size()) - 1;
}

int Element::addChoiceProperty(std::string key, std::string label, std::vector<std::string> choices,
                               int selected) {
    // The selected index is stored as the value; the choice list is attached afterwards.
    const int index = addProperty(std::move(key), std::move(label), "", selected, PropertyType::Choice);
    props[index].choices = std::move(choices);
    return index;
}

} // namespace kestrovale
