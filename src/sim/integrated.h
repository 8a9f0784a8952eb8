#pragma once
// The operational amplifier and the 555 timer.

#include "model/element.h"

namespace kestrovale {

// Pins: inverting input, non-inverting input, output.
class OpAmp : public Element {
public:
    OpAmp();
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -2.2f, 5.1f, 2.2f}; }
    int branchCount() const override { return 1; }
    bool isNonlinear() const override { return true; }
    void resetState() override;
    void stampStatic(Sim& sim) override;
    void stampNewton(Sim& sim) override;
    bool acceptsSolution(const Sim& sim) const override;
    void seedLimiting(const Sim& sim) override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const override { return true; }
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double pinCurrent(int pin) const override { return pin == 2 ? currentValue : 0; }
    PinPair voltagePins() const override { return {2, -1}; } // the output
    CurrentPin currentPin() const override { return {2, 1}; }
    double power() const override { return 0; }

    struct Characteristic {
        double gain, mid, half; // A, (Vmax + Vmin)/2, (Vmax − Vmin)/2
    };
    // The parameters as the model uses them.
    Characteristic characteristic() const;
    // The output voltage for a differential input vd: mid + h·tanh(A·vd/h).
    double outputFor(double vd) const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;

private:
    // tanh argument of the previous Newton iterate, the memory of the step limiting.
    double argumentPrev = 0;
    // The rail (+1, −1) the output last leapt away from, 0 when none.
    int railLeft = 0;

    // The tanh argument to linearise at for the iterate's `wanted` one; clears `converged` when
    // it limits the move.
    double nextArgument(double wanted, bool& converged);
};

class Timer555 : public Element {
public:
    enum Pin { VCC, GND, TRIG, THR, DIS, OUT, RST, CTRL };

    bool outputHigh = false; // the latch
    double pinCurrents[8] = {};

    Timer555() = default;
    int pinCount() const override { return 8; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -4.0f, 7.1f, 4.0f}; }
    int internalNodeCount() const override { return 2; }
    int branchCount() const override { return 1; }
    void resetState() override;
    void stampStatic(Sim& sim) override;
    void stampStep(Sim& sim) override;
    void updateState(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double pinCurrent(int pin) const override { return pin >= 0 && pin < 8 ? pinCurrents[pin] : 0; }
    PinPair voltagePins() const override { return {OUT, GND}; }
    CurrentPin currentPin() const override { return {OUT, -1}; } // delivered by the output
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;

private:
    template <class System> void stampNetwork(System& system) const;
};

} // namespace kestrovale
