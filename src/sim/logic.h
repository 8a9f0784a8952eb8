#pragma once
// Digital parts inside the analogue solution: outputs are voltage sources behind 25 Ω,
// inputs are comparators at half the logic-1 voltage.

#include "model/element.h"

#include <algorithm>

namespace kestrovale {

constexpr double logicOutputConductance = 0.04; // 25 Ω behind every logic output

class LogicBase : public Element {
public:
    int inputCount = 0;
    int outputCount = 1;
    int vhIndex = 0; // position of the "vh" property
    std::vector<bool> outputs;
    std::vector<double> outputCurrents;

    int pinCount() const override { return inputCount + outputCount; }
    int internalNodeCount() const override { return outputCount; }
    int branchCount() const override { return outputCount; }
    void setPins(int inputs, int outputs);
    void resetState() override;
    void stampStatic(Sim& sim) override;
    void stampStep(Sim& sim) override;
    void updateState(Sim& sim) override;
    // For small signals every output is a fixed source; a logic input or clock chosen as the
    // input of the frequency response is driven with the input's 1.
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double pinCurrent(int pin) const override;
    // The first output.
    PinPair voltagePins() const override { return {inputCount, -1}; }
    CurrentPin currentPin() const override { return {inputCount, 1}; }
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    // New output states from the input levels at time t.
    virtual void evaluate(const std::vector<bool>& inputs, double t) = 0;
    // Clears stored logic state.
    virtual void resetLogic() {}
    double logicHighVoltage() const { return props[vhIndex].value; }

private:
    std::vector<bool> inputLevels; // scratch of updateState

    template <class System> void stampOutputs(System& system) const;
};

// AND, OR, NOT, NAND, NOR and XOR gates.
class Gate : public LogicBase {
public:
    explicit Gate(int kind);
    IntPoint pinOffset(int pin) const override;
    FloatRect localBounds() const override;
    void applyProperties() override;
    bool isNot() const { return kind == KindNOT; }
    void evaluate(const std::vector<bool>& inputs, double t) override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

// D (kind 36) and JK (kind 37) flip-flops.
class FlipFlop : public LogicBase {
public:
    bool q = false;
    bool prevClock = false;

    explicit FlipFlop(int kind);
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -2.1f, 5.1f, 2.1f}; }
    void applyProperties() override;
    bool isJK() const { return kind == KindJKFF; }
    void evaluate(const std::vector<bool>& inputs, double t) override;
    void resetLogic() override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

// Logic input (kind 27, toggled by a click) and clock (kind 29).
class LogicIn : public LogicBase {
public:
    explicit LogicIn(int kind);
    void applyProperties() override;
    bool isClickable() const override { return kind == KindLogicIn; }
    void onClick(Sim& sim) override;
    void evaluate(const std::vector<bool>& inputs, double t) override;
    // A clock's level at time t: high in the first half of every period.
    bool clockHighAt(double t) const;
    double clockFrequency() const { return std::max(1e-9, props[0].value); }
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

// Indicator of a logic level; no electrical effect.
class LogicOut : public Element {
public:
    LogicOut();
    int pinCount() const override { return 1; }
    double pinCurrent(int) const override { return 0; }
    double power() const override { return 0; }
    bool stampSmallSignal(SmallSignal&) const override { return true; } // it loads nothing
    bool smallSignalCurrent(SmallSignalReading&, const SmallSignal&) const override { return true; }
    // High when the pin is strictly above the threshold.
    bool isHigh() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

} // namespace kestrovale
