#pragma once
// Independent sources and the instruments: supply rail, DC source and battery, AC and
// square-wave generators, current source, voltmeter, ammeter and probe.

#include "model/element.h"

#include <string>

namespace kestrovale {

class Rail : public Element {
public:
    Rail();
    int pinCount() const override { return 1; }
    int branchCount() const override { return 1; }
    void stampStatic(Sim& sim) override;
    void stampStep(Sim& sim) override;
    void updateState(Sim& sim) override;
    bool updatesOnlyReadings() const override { return true; }
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

// A two-pin ideal voltage source from pin 0 (minus) to pin 1 (plus) whose value the subclass
// gives for any time; currentValue is the current it delivers out of pin 1.
class VoltageSource : public Element {
public:
    int branchCount() const override { return 1; }
    void stampStatic(Sim& sim) override;
    void stampStep(Sim& sim) override;
    void updateState(Sim& sim) final;
    bool updatesOnlyReadings() const override { return true; }
    Walk updateWalk() const override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    PinPair voltagePins() const override { return {1, 0}; }
    virtual double sourceValue(double t) const = 0;
};

// DC source (kind 9) and battery (kind 10): pin 0 negative, pin 1 positive.
class DCSource : public VoltageSource {
public:
    explicit DCSource(int kind);
    void stampStatic(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    double sourceValue(double) const override { return props[0].value; }
    bool isBattery() const { return kind == KindBattery; }
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

// AC source (kind 11) and square-wave generator (kind 12): pin 0 reference, pin 1 output.
class ACSource : public VoltageSource {
public:
    explicit ACSource(int kind);
    // Waveform plus DC offset at time t.
    double sourceValue(double t) const override;
    void stampStatic(Sim& sim) override;
    // The value at the end of the part; at an edge that falls there, the value before it: the
    // simulator takes the jump at the start of the next part.
    void stampStep(Sim& sim) override;
    // At direct current the generator is its offset.
    void stampOperatingPoint(Sim& sim) override;
    // An edge of the square wave, or where the sawtooth falls back.
    double firstEdgeAfter(double t) const override;
    // Whether the wave has edges at all (a square wave of 0 % or 100 % duty has none).
    bool hasEdges() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;

private:
  bool jumps = false; // hasEdges() at the last static assembly, which every edit causes
};

class CurrentSource : public Element {
public:
    CurrentSource();
    void stampStep(Sim& sim) override;
    void updateState(Sim& sim) override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

// The time constant of a meter's running averages, s of simulated time: a reading in RMS or
// average mode has settled once it has seen five of them.
constexpr double meterTimeConstant = 0.1;
constexpr double meterSettlingTime = 5 * meterTimeConstant;

// Voltmeter (kind 38) and ammeter (kind 39): pin 0 positive, pin 1 negative.
class Meter : public Element {
public:
    double average = 0;
    double meanSquare = 0;
    double instant = 0;
    // The internal resistance the last static assembly used; 0 for an ideal instrument.
    double resistanceInUse = 0;

    explicit Meter(int kind);
    int branchCount() const override { return kind == KindAmmeter ? 1 : 0; }
    bool isAmmeter() const { return kind == KindAmmeter; }
    void resetState() override;
    void stampStatic(Sim& sim) override;
    void updateState(Sim& sim) final;
    Walk updateWalk() const override;
    bool stampSmallSignal(SmallSignal& s) const override;
    bool smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const override;
    double power() const override;
    int mode() const; // 0 instantaneous, 1 RMS, 2 average
    double meterReading() const;
    const char* unit() const { return isAmmeter() ? "A" : "V"; }
    // The reading with its unit and mode suffix: "7.07 V RMS".
    std::string valueLabel() const;
    void hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const override;
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;

private:
    template <class System> void stampInstrument(System& system, double r) const;
};

class Probe : public Element {
public:
    int pinCount() const override { return 1; }
    double pinCurrent(int) const override { return 0; }
    double power() const override { return 0; }
    bool stampSmallSignal(SmallSignal&) const override { return true; } // it loads nothing
    bool smallSignalCurrent(SmallSignalReading&, const SmallSignal&) const override { return true; }
    void draw(Gfx& gfx, const DrawContext& context) const override;
    std::string valueText() const override;
};

} // namespace kestrovale
