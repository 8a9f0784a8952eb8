#pragma once
// Capacitor, inductor and transformer: companions (a conductance in the static matrix, a history
// current in the part's right-hand side), trapezoidal or by backward differences (Sim::integration).

#include "model/element.h"

namespace kestrovale {

// A coil at direct current (the operating point of the frequency response): the smallest
// resistance the models know rather than an ideal short, so that a source straight across a
// winding still has an operating point.
constexpr double coilResistanceAtDc = 1e-6;

// Capacitor and inductor: a conductance geq in parallel with a history current. They differ only
// in geq and in the direction in which the history current flows.
class Companion : public Element {
public:
    double lastVoltage = 0;
    double lastCurrent = 0;
    double geq = 0;
    double historyInto = 0; // the history current of the last step stamp, into pin 0's node

    void resetState() override;
    void stampStatic(Sim& sim) override;
    void stampStep(Sim& sim) final;
    void updateState(Sim& sim) final;
    bool keepsHistory() const final { return true; }
    Walk stepWalk() const override;
    Walk updateWalk() const override;

protected:
    // `historySign`: +1 when the history current opposes the conductance's current (capacitor),
    // -1 when it adds to it (inductor).
    explicit Companion(double historySign) : historySign(historySign) {}
    // The companion conductance for Sim::companionStep(): C / step, or step / L.
    virtual double conductance(double companionStep) const = 0;

private:
    // The walks of a run of companions: for the trapezoidal rule in one loop each, without the
    // choice of rule per element; the other rules through the elements' own stages.
    static void stampSteps(Sim& sim, Element* const* first, Element* const* last);
    static void updateStates(Sim& sim, Element* const* first, Element* const* last);
    // The history current of a trapezoidal part, into pin 0's node.
    double trapezoidalHistory() const { return historySign * (geq * lastVoltage + lastCurrent); }
    // The state at the end of a part, from the voltage across.
    void takeVoltage(double across) {
        lastVoltage = across;
        lastCurrent = geq * across - historyInto;
        currentValue = lastCurrent;
    }

    double historySign; // a member, not a virtual call: it is read on every step
    // The state (a capacitor's voltage, a coil's current) one part earlier, for BDF2; last, so
    // that what every step reads stays together.
    double earlierState = 0;
};

class Capacitor : public Companion {
public:
    Capacitor();
    void stampOperatingPoint(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double capacitance() const;
    double energy() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;

protected:
    double conductance(double companionStep) const override;
};

class Inductor : public Companion {
public:
    Inductor();
    void stampOperatingPoint(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double inductance() const;
    double energy() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;

protected:
    double conductance(double companionStep) const override;
};

class Transformer : public Element {
public:
    double g11 = 0, g12 = 0, g22 = 0;
    double i1 = 0, i2 = 0;
    double u1 = 0, u2 = 0;
    double h1 = 0, h2 = 0;
    double earlierI1 = 0, earlierI2 = 0; // the currents one part earlier, for BDF2

    Transformer();
    struct Coils {
        double l1, l2, k;
    };
    // The inductances and the coupling as the model uses them.
    Coils coils() const;
    int pinCount() const override { return 4; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.2f, -2.3f, 4.2f, 2.3f}; }
    void resetState() override;
    void stampStatic(Sim& sim) override;
    void stampStep(Sim& sim) override;
    void updateState(Sim& sim) override;
    void stampOperatingPoint(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    bool keepsHistory() const override { return true; }
    double pinCurrent(int pin) const override;
    // The secondary voltage.
    PinPair voltagePins() const override { return {2, 3}; }
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

} // namespace kestrovale
