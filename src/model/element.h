#pragma once
// The base of every component: kind, geometry, designator, editable properties, the node
// numbers and pin voltages filled in by the simulator, and the virtual operations through which
// the simulator, the renderer, the editor and the instruments deal with any component.

#include "model/catalogue.h"
#include "model/geometry.h"
#include "model/inline_list.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

class Sim;
class SmallSignal;
struct SmallSignalReading;
class Gfx;
struct DrawContext;

// What hover lines need to know beyond the element itself.
struct HoverContext {
    bool realMeasurement = false; // batteries and meters have their internal resistance
    // A step has been accepted since the circuit was built or reset: voltages, currents and
    // readings are the solution's. Until then only the lines that do not come from it show.
    bool solved = false;
};

enum class PropertyType { Number = 0, Choice = 1, Fraction = 2, Text = 3 };

// One editable parameter. Labels and choices are stored in Slovak and shown through tr().
struct Property {
    std::string key;
    std::string label;
    std::string unit;
    PropertyType type = PropertyType::Number;
    double value = 0;
    std::string text;
    std::vector<std::string> choices;
    double min = 0;
    double max = 1;
};

// A parameter used as a whole number (a choice, a count): truncated toward zero and limited to
// lo..hi, with NaN giving lo. Values from files are stored unchecked, so a plain cast is not safe.
int clampedIndex(double value, int lo, int hi);

class Element {
public:
    int kind = 0;
    int x1 = 0, y1 = 0;
    int x2 = 0, y2 = 0;
    int rotation = 0; // quarter turns; only the low two bits count
    bool mirrored = false;
    int id = 0;
    bool selected = false;
    std::string label;
    std::vector<Property> props;
    std::vector<float> dotPhases;
    int labelSide = 0;
    float labelOffset = 1.2f;
    // What the simulator reads and writes on every step comes last, next to the members of the
    // model class that follow it: a step's walk over thousands of elements then touches two or
    // three cache lines of each.
    int branch = 0;
    InlineList<int, 4> nodes; // per pin, then internal nodes; 0 is ground
    InlineList<double, 4> pinVoltages;
    double currentValue = 0; // into pin 0, out of pin 1 for two-pin elements

    virtual ~Element() = default;

    virtual int pinCount() const { return 2; }
    virtual IntPoint pinOffset(int /*pin*/) const { return {}; }
    virtual FloatPoint leadEnd(int /*pin*/) const { return {}; }
    virtual FloatRect localBounds() const { return {0, 0, 1, 1}; }
    virtual FloatRect bounds() const;
    virtual bool hitTest(FloatPoint p, float tolerance) const;
    virtual int internalNodeCount() const { return 0; }
    virtual int branchCount() const { return 0; }
    virtual bool isNonlinear() const { return false; }
    virtual void resetState();
    virtual void stampStatic(Sim& /*sim*/) {}
    // The default adds nothing; it is defined with the simulator, which leaves an element that
    // reaches it out of the per-step assembly.
    virtual void stampStep(Sim& sim);
    virtual void stampNewton(Sim& /*sim*/) {}
    // Non-linear elements: whether the iterate now in the simulator satisfies the element's own
    // equation, judged from what its last stampNewton computed.
    virtual bool acceptsSolution(const Sim& /*sim*/) const { return true; }
    // Non-linear elements: whether stampNewton at the iterate now in the simulator would stamp
    // exactly what it stamped last, because its last tangent still holds there.
    virtual bool repeatsNewtonStamp(const Sim& /*sim*/) const { return false; }
    // Non-linear elements: starts the memory of the Newton step limiting from the operating point
    // now in the simulator (after a rebuild, or before a step is tried again in parts).
    virtual void seedLimiting(const Sim& /*sim*/) {}
    // After every accepted step, from its final solution; the element's pinVoltages are already
    // set. An element that keepsHistory is updated after every part of a step instead, one that
    // updatesOnlyReadings only when it is shown (see Sim).
    virtual void updateState(Sim& /*sim*/) {}
    // The direct-current operating point of the circuit as it stands (Sim::solveOperatingPoint):
    // the static and the step stamps at once. The default makes both; capacitors, coils and the
    // generators stamp their own direct-current forms.
    virtual void stampOperatingPoint(Sim& sim);
    // The frequency response: the element linearised at the operating point `s` holds, stamped
    // next to its Newton stamp in its model family (src/sim/small_signal.h). False for an element
    // without a small-signal model, which the analysis names rather than leaving it out.
    virtual bool stampSmallSignal(SmallSignal& /*s*/) const { return false; }
    // voltage() and current() as readings of the small-signal solution; false where the quantity
    // has no small-signal form. The voltage is always there, between the voltagePins().
    bool smallSignalVoltage(SmallSignalReading& reading) const;
    virtual bool smallSignalCurrent(SmallSignalReading& /*reading*/, const SmallSignal& /*s*/) const {
        return false;
    }
    // Whether the element integrates over time (a capacitor, a coil): its history must follow
    // every part of a step, where everything else changes only once per whole step.
    virtual bool keepsHistory() const { return false; }
    // Whether updateState only works out what is shown (a resistor's current from its pin
    // voltages) and keeps nothing a later step reads: steps then leave the element out, and
    // Sim::refreshReadings brings it up to date for whoever shows it.
    virtual bool updatesOnlyReadings() const { return false; }
    // A source whose value jumps (a square wave's edge): the time of its first jump after t,
    // infinity for one that never jumps.
    virtual double firstEdgeAfter(double /*t*/) const;
    // How the simulator takes a run of elements of this class through a stage of every step:
    // stampStep, and after a solution handing out pin voltages and updateState. The defaults make
    // a virtual call per element; a class of which circuits hold many (resistors, capacitors)
    // returns stepRun / updateRun of its own class with final stages, called directly.
    using Walk = void (*)(Sim& sim, Element* const* first, Element* const* last);
    virtual Walk stepWalk() const;
    virtual Walk updateWalk() const;
    virtual double pinCurrent(int pin) const { return pin == 0 ? currentValue : -currentValue; }
    virtual bool isClickable() const { return false; }
    virtual void onClick(Sim& /*sim*/) {}
    virtual void onRelease(Sim& /*sim*/) {}
    virtual bool onWheel(int /*direction*/) { return false; }
    virtual void draw(Gfx& gfx, const DrawContext& context) const = 0;
    virtual std::string valueText() const { return {}; }
    // Appends the lines that describe the element's present state: the title, then what the
    // last accepted step left (lines that need pin voltages wait for them).
    virtual void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const;
    virtual double power() const;
    // The pins whose difference voltage() is, −1 standing for ground: pin 0 against pin 1, a
    // one-pin element against ground.
    struct PinPair {
        int plus, minus;
    };
    virtual PinPair voltagePins() const { return {0, pinCount() == 1 ? -1 : 1}; }
    double voltage() const;
    // The pin whose current (into it) current() is, and its sign.
    struct CurrentPin {
        int pin;
        double sign;
    };
    virtual CurrentPin currentPin() const { return {0, 1}; }
    double current() const;
    virtual void animateDots(float dt, float gain);
    virtual void onPropertyChanged(const Property& /*changed*/) {}
    virtual void applyProperties() {}

    const ComponentInfo& info() const { return componentInfo(kind); }
    bool isTwoPoint() const { return info().twoPoint; }
    // Grid position of a pin: the end points of two-point kinds, the turned offset otherwise.
    IntPoint pinPosition(int pin) const;
    // Turns an element-local point by the mirror flag and rotation and moves it to the origin.
    FloatPoint toWorld(FloatPoint local) const;
    // "R1 – Resistor", or just the catalogue name without a label.
    std::string displayName() const;

    // First property with this key, or null.
    Property* prop(std::string_view key);
    const Property* prop(std::string_view key) const;

    // Used only while constructing.
    int addProperty(std::string key, std::string label, std::string unit, double value,
                    PropertyType type = PropertyType::Number);
    int addChoiceProperty(std::string key, std::string label, std::vector<std::string> choices,
                          int selected);
};

using ElementPtr = std::unique_ptr<Element>;
using ElementList = std::vector<ElementPtr>;

// A new element of any kind with its parameters at their defaults; null outside 0..41.
ElementPtr createElement(int kind);

} // namespace kestrovale
