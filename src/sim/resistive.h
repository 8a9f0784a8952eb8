/*
 * Declares the two-terminal and three-terminal parts whose electrical role is a set of
 * conductances between pins that stay fixed within a step, plus ground and the text label. For
 * each part, stampStatic writes its conductances into the static matrix, and stampSmallSignal
 * writes the same conductances for the frequency response. updateState then turns the accepted pin
 * voltages into currentValue and the per-pin currents. Clicks and button releases change a
 * property or a flag and set Sim::needsRestamp, because a contact or fuse that opens or closes
 * changes the static matrix itself. An open contact or a blown fuse stamps nothing at all rather
 * than a small conductance.
 */
#pragma once
// Components that are pure conductances at every instant (wires, resistors, switches, fuse,
// lamp), plus ground and the text note, which only shape the circuit or the drawing.

#include "model/element.h"

namespace kestrovale {

// A closed contact of a switch, push button or changeover switch: 1 mΩ.
constexpr double closedContactResistance = 0.001;
// Must stay equal to 1 / closedContactResistance. Stamps use this value, while the current
// readings in resistive.cpp divide by the resistance, so changing only one of them would make the
// displayed current disagree with the solved circuit.
constexpr double closedContactConductance = 1000;

class Wire : public Element {
public:
    // The point of the simulator's wire forest that this wire joins to its parent, −1 when the
    // wire closes a loop (Sim::build).
    int treePoint = -1;

    Wire();
    PinPair voltagePins() const override { return {0, -1}; }
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

class Ground : public Element {
public:
    // Ground has one pin, draws no current and dissipates no power, so its readings are constant
    // zeros.
    int pinCount() const override { return 1; }
    double pinCurrent(int) const override { return 0; }
    double power() const override { return 0; }
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

class Resistor : public Element {
public:
    Resistor();
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void updateState(Sim& sim) final;
    // True for this class because its updateState writes only currentValue, and no stamp shown
    // here reads that value.
    bool updatesOnlyReadings() const final { return true; }
    Walk updateWalk() const override;
    double resistance() const;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;

private:
    double conductance = 0; // of the last static stamp, so a step multiplies instead of dividing
};

class Pot : public Element {
public:
    // The current from end A into the wiper (A) and from the wiper out to end B (B), both taken
    // from the last accepted pin voltages.
    double wiperCurrentA = 0;
    double wiperCurrentB = 0;

    Pot();
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.2f, -2.2f, 4.2f, 0.7f}; }
    void resetState() override;
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const final { return true; }
    double pinCurrent(int pin) const override;
    PinPair voltagePins() const override { return {2, -1}; } // the wiper
    bool onWheel(int direction) override;
    double position() const; // 0 puts the wiper at end A, 1 at end B
    double resistanceA() const; // end A to the wiper
    double resistanceB() const; // wiper to end B
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

class Lamp : public Element {
public:
    Lamp();
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const final { return true; }
    double resistance() const; // hot resistance from the rating
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

class Switch : public Element {
public:
    Switch();
    bool isClickable() const override { return true; }
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const final { return true; }
    void onClick(Sim& sim) override;
    // The same 0.5 threshold that toggle in resistive.cpp uses, so a click always flips this
    // answer.
    bool isOn() const { return props[0].value > 0.5; }
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

class PushButton : public Element {
public:
    bool pressed = false; // held by the mouse; never saved

    PushButton();
    bool isClickable() const override { return true; }
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const final { return true; }
    void onClick(Sim& sim) override;
    void onRelease(Sim& sim) override;
    bool isNormallyClosed() const { return props[0].value > 0.5; }
    // Pressing inverts the resting state. A normally closed button that is pressed is open, and a
    // normally open button that is pressed is closed.
    bool isClosed() const { return pressed != isNormallyClosed(); }
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

class SPDT : public Element {
public:
    double contactCurrent = 0;

    SPDT();
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.2f, -1.6f, 4.2f, 1.6f}; }
    bool isClickable() const override { return true; }
    void resetState() override;
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const final { return true; }
    void onClick(Sim& sim) override;
    double pinCurrent(int pin) const override;
    int selectedPin() const { return props[0].value > 0.5 ? 2 : 1; } // contact B or A
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

class Fuse : public Element {
public:
    // While blown, the fuse stamps nothing and reads zero current. Only a click or resetState
    // clears this flag.
    bool blown = false;
    double heat = 0; // accumulated overload, s

    Fuse();
    // Clickable only while blown, matching onClick, which does nothing otherwise.
    bool isClickable() const override { return blown; }
    void resetState() override;
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void updateState(Sim& sim) override;
    void onClick(Sim& sim) override;
    double resistance() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

class Label : public Element {
public:
    Label();
    // With no pins, the label never enters the matrix.
    int pinCount() const override { return 0; }
    FloatRect bounds() const override;
    // Returns true without stamping anything, so the frequency response accepts a circuit that
    // contains labels.
    bool stampSmallSignal(SmallSignal&) const override { return true; } // no electrical role
    // The "size" property within its usable range.
    double fontSize() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

} // namespace kestrovale
