#pragma once
// Bipolar (Ebers–Moll) and MOS (level 1) transistors.

#include "model/element.h"

namespace kestrovale {

// Present even in cut-off, so a MOSFET's drain never floats.
constexpr double drainSourceConductance = 1e-9;

// NPN (kind 21) and PNP (kind 22): pins base, collector, emitter.
class BJT : public Element {
public:
    int polarity = 1; // +1 NPN, -1 PNP
    double vbePrev = 0, vbcPrev = 0; // junction voltages of the previous Newton iterate
    double ib = 0, ic = 0, ie = 0;   // currents into base, collector, emitter
    double is = 1e-14;
    double vcrit = 0.6;
    // The reciprocals of the current gains, which every evaluation divides by.
    double inverseForwardGain = 0.01, inverseReverseGain = 1;
    // The currents at vbePrev, vbcPrev and their slopes, as the last stamp used them.
    struct Linearisation {
        double ic, ib;
        double dIcdVbe, dIcdVbc, dIbdVbe, dIbdVbc;
    } linearised{};
    bool evaluated = false; // linearised is the tangent at vbePrev, vbcPrev (seeding moves those alone)

    explicit BJT(int kind);
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -2.0f, 3.9f, 2.0f}; }
    bool isNonlinear() const override { return true; }
    bool isPnp() const { return kind == KindPNP; }
    void resetState() override;
    void applyProperties() override;
    void stampNewton(Sim& sim) override;
    bool acceptsSolution(const Sim& sim) const override;
    bool repeatsNewtonStamp(const Sim& sim) const override;
    // The collector and base currents (N-type) the tangent plane predicts at these junction voltages.
    struct Currents {
        double ic, ib;
    };
    Currents tangentCurrents(double vbe, double vbc) const;
    // Whether both currents the tangent plane predicts at these junction voltages are the ones it
    // was formed from.
    bool tangentPredicts(double vbe, double vbc) const;
    // Whether the last tangent still serves at these junction voltages: both Newton tests pass.
    bool tangentHolds(double vbe, double vbc) const;
    void seedLimiting(const Sim& sim) override;
    void updateState(Sim& sim) final;
    bool updatesOnlyReadings() const override { return true; }
    Walk updateWalk() const override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double pinCurrent(int pin) const override;
    PinPair voltagePins() const override { return {1, 2}; }   // collector against emitter
    CurrentPin currentPin() const override { return {1, 1}; } // into the collector
    // The current gains as the model uses them.
    double forwardGain() const;
    double reverseGain() const;

    enum class Region { Active, Saturation, Reverse, CutOff };
    // From the accepted pin voltages.
    Region region() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

// N channel (kind 23) and P channel (kind 24): pins gate, drain, source.
class MOSFET : public Element {
public:
    int polarity = 1; // +1 N channel, -1 P channel
    // Gate and drain voltages of the previous Newton iterate, both against the source pin as
    // drawn: the limiting works on these before it decides which end acts as the source.
    double vgsPrev = 0, vdsPrev = 0;
    double drainCurrent = 0; // into the drain pin
    // The last stamp's operating point, in its own orientation (`reversed`: the drain pin
    // acted as the source).
    struct Linearisation {
        bool reversed;
        double vgs, vds, id, gm, gds;
    } linearised{};

    explicit MOSFET(int kind);
    int pinCount() const override { return 3; }
    IntPoint pinOffset(int pin) const override;
    FloatPoint leadEnd(int pin) const override;
    FloatRect localBounds() const override { return {-0.1f, -2.0f, 3.5f, 2.0f}; }
    bool isNonlinear() const override { return true; }
    bool isPChannel() const { return kind == KindPMOS; }
    void resetState() override;
    void stampNewton(Sim& sim) override;
    bool acceptsSolution(const Sim& sim) const override;
    void seedLimiting(const Sim& sim) override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const override { return true; }
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double pinCurrent(int pin) const override;
    PinPair voltagePins() const override { return {1, 2}; }   // drain against source
    CurrentPin currentPin() const override { return {1, 1}; } // into the drain
    // The parameters as the model uses them: |Uth|, K and λ.
    double thresholdVoltage() const;
    double transconductance() const;
    double channelModulation() const;

    enum class Region { CutOff, Ohmic, Saturation };
    // From the pins as drawn.
    Region region() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;

private:
    // The channel's small-signal conductances, its ends as it uses them (d the drain end), and
    // −1 where that turns the drain pin's current round.
    struct SmallChannel {
        int d, s;
        double gm, gds;
        int sign;
    };
    SmallChannel smallSignalChannel(const SmallSignal& s) const;
};

} // namespace kestrovale
