#pragma once
// Diode, LED and Zener diode: one exponential junction model, linearised in every Newton
// iteration. Pin 0 is the anode, pin 1 the cathode.

#include "model/element.h"

#include <cmath>

namespace kestrovale {

// The pn-junction step limiting: a new iterate far beyond `vcrit` is pulled back onto a
// logarithmic path from the previous one, so the exponential cannot run away.
struct LimitedVoltage {
    double v;
    bool limited;
};
// Inline: the transistors limit two junctions with it in every Newton iteration.
inline LimitedVoltage limitJunctionVoltage(double vnew, double vold, double vt, double vcrit) {
    if (!(vnew > vcrit && std::fabs(vnew - vold) > 2 * vt)) return {vnew, false};
    if (vold > 0) {
        const double arg = 1 + (vnew - vold) / vt;
        return {arg > 0 ? vold + vt * std::log(arg) : vcrit, true};
    }
    return {vt * std::log(vnew / vt), true};
}

class Diode : public Element {
public:
    struct Operating {
        double current;
        double conductance;
    };

    double is = 1e-14;      // saturation current used by the model, A
    double nvt = 0.025865;  // emission coefficient × thermal voltage, V
    double vcrit = 0.6;     // critical voltage of the forward limiting, V
    double inverseNvt = 1 / 0.025865; // every evaluation divides by nvt: multiplied instead
    double vz = 0;          // breakdown voltage; 0 = no breakdown branch
    double vPrev = 0;       // junction voltage of the previous Newton iterate
    Operating linearised{}; // the junction at vPrev, as the last stamp used it
    bool evaluated = false; // linearised is the junction at vPrev (seeding moves vPrev alone)
    bool burnt = false;     // only an LED burns out; a burnt one conducts nothing

    explicit Diode(int kind = KindDiode);
    bool isNonlinear() const override { return true; }
    void resetState() override;
    void stampNewton(Sim& sim) override;
    bool acceptsSolution(const Sim& sim) const override;
    bool repeatsNewtonStamp(const Sim& sim) const override;
    void seedLimiting(const Sim& sim) override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const override { return true; }
    Walk updateWalk() const override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void applyProperties() override;
    // Sets is, nvt and vz from the parameters.
    virtual void computeModel();
    // Not virtual: every Newton iteration asks it of every diode.
    bool isBurnt() const { return burnt; }

    // Current and slope of the junction at voltage v (anode minus cathode).
    Operating junctionAt(double v) const;
    // The junction voltage v limited against vPrev: forward, and beyond breakdown. Inline: every
    // stamp asks it.
    LimitedVoltage limitedJunction(double v) const {
        if (v >= 0) return limitJunctionVoltage(v, vPrev, nvt, vcrit);
        if (vz <= 0) return {v, false};
        return limitedBreakdown(v);
    }
    // The same limiting, applied to the overdrive beyond the breakdown voltage.
    LimitedVoltage limitedBreakdown(double v) const;
    // Whether the current the tangent at vPrev predicts at v is the one it was drawn from.
    bool tangentPredicts(double v) const;
    // Whether the tangent at vPrev still serves at v: both Newton tests pass between them.
    bool tangentHolds(double v) const;
    // Whether the stamp at this limited voltage repeats the last one.
    bool repeatsAt(LimitedVoltage limited) const;
    // The slope of the junction at the operating point `s` holds.
    double smallSignalConductance(const SmallSignal& s) const;
    void draw(Gfx& gfx, const DrawContext& context) const override;
};

class LED : public Diode {
public:
    double heat = 0;

    LED();
    bool isClickable() const override { return burnt; }
    void onPropertyChanged(const Property& changed) override;
    void resetState() override;
    void updateState(Sim& sim) final;
    bool updatesOnlyReadings() const final { return false; } // it heats
    Walk updateWalk() const override;
    void onClick(Sim& sim) override;
    void computeModel() override;
    // Current relative to the rating, 0 … 1.5; the drawing glows from it.
    double brightness() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

class Zener : public Diode {
public:
    Zener();
    void computeModel() override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

// Thermal voltage used by every junction model, V.
constexpr double thermalVoltage = 0.025865;

// Reverse breakdown: this current at the Zener voltage, ×10 for every further 59.6 mV.
constexpr double breakdownCurrent = 0.005;

} // namespace kestrovale
