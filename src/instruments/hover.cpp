// The hover lines of every component: what the tooltip over it shows while the simulation runs.
// Numbers carry three digits and their unit; texts follow the interface language. Lines that
// come from the solution (voltages, currents, power, readings) wait for one; settings and states
// (a switch's position, a source's amplitude) show at once.

#include "model/si_number.h"
#include "model/translation.h"
#include "sim/diodes.h"
#include "sim/integrated.h"
#include "sim/logic.h"
#include "sim/reactive.h"
#include "sim/resistive.h"
#include "sim/sources.h"
#include "sim/transistors.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

std::string fmt(double x, const char* unit) {
    return formatQuantity(x, unit, 3);
}

// "Brightness: 85 %" from a ratio to the rating, held at 999 %.
std::string brightnessLine(double ratio) {
    // Clamping comes before scaling: a ratio of 0.853 gives "85 %", 12 gives "999 %", and a
    // negative ratio gives "0 %".
    return pick("Brightness: ", "Jas: ") + formatFixed(std::clamp(ratio, 0.0, 9.99) * 100, 0) + " %";
}

std::string suppliedLine(const char* symbol, double value, const char* unit) {
    // The symbol is prefixed exactly as given, so callers pass their own " = ".
    return symbol + fmt(value, unit) + pick(" (supplied)", " (dodávaný)");
}

// The solution's voltages of the first `count` pins, once there is a solution.
bool hasPinVoltages(const Element& e, const HoverContext& context, int count) {
    // Both conditions protect the indexing in callers: before the first solution, or when fewer
    // than count voltages are stored, the solution lines are skipped instead of reading past the
    // vector.
    return context.solved && int(e.pinVoltages.size()) >= count;
}

double pinDifference(const Element& e, int a, int b) {
    // Voltage of pin a relative to pin b; callers must already have checked both indices through
    // hasPinVoltages.
    return e.pinVoltages[a] - e.pinVoltages[b];
}

// Voltage, current and power of a two-pin part; the voltage alone for a one-pin part.
void electricalLines(const Element& e, const HoverContext& context, std::vector<std::string>& lines) {
    // Parts with three or more pins get nothing here, and their own hoverInfo supplies the
    // readings; the two-pin voltage runs from pin 0 to pin 1.
    if (e.pinCount() == 2 && hasPinVoltages(e, context, 2)) {
        lines.push_back("U = " + fmt(pinDifference(e, 0, 1), "V"));
        lines.push_back("I = " + fmt(e.current(), "A"));
        lines.push_back("P = " + fmt(e.power(), "W"));
    } else if (e.pinCount() == 1 && hasPinVoltages(e, context, 1)) {
        lines.push_back("U = " + fmt(e.pinVoltages[0], "V"));
    }
}

void defaultLines(const Element& e, const HoverContext& context, std::vector<std::string>& lines) {
    lines.push_back(e.displayName());
    electricalLines(e, context, lines);
}

// Each level becomes a digit and a space, so {true, false, true} gives "1 0 1 " with a trailing
// space.
std::string bits(const std::vector<bool>& levels) {
    std::string text;
    for (const bool high : levels)
        text += high ? "1 " : "0 ";
    return text;
}

} // namespace

void Element::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    defaultLines(*this, context, lines);
}

void Wire::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    // Uses info().name rather than displayName(), and the voltage shown is the first pin's solved
    // value, labelled as measured against ground.
    lines.push_back(info().name);
    if (!hasPinVoltages(*this, context, 1)) return;
    lines.push_back("U = " + fmt(pinVoltages[0], "V") + pick("  (to ground)", "  (voči zemi)"));
    lines.push_back("I = " + fmt(current(), "A"));
}

void Ground::hoverInfo(std::vector<std::string>& lines, const HoverContext&) const {
    // Fixed text; the context is not read.
    lines.push_back(pick("Ground (0 V)", "Uzemnenie (0 V)"));
}

void Rail::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    // props[0] holds the rail voltage; a 5 V rail gets a leading "+" and a −5 V rail none, its
    // sign coming from the number itself.
    const double volts = props[0].value;
    lines.push_back(pick("Supply rail ", "Napájací bod ") + std::string(volts >= 0 ? "+" : "") +
                    fmt(volts, "V"));
    if (!context.solved) return;
    // Current and power are negated before being labelled as supplied; the voltage line above
    // shows even before a solution.
    lines.push_back(suppliedLine("I = ", -current(), "A"));
    lines.push_back(suppliedLine("P = ", -power(), "W"));
}

void Pot::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    // position() is a fraction: 0.25 on a 10 kΩ track gives 25 %, 2.5 kΩ and 7.5 kΩ.
    const double total = props[0].value, at = position();
    lines.push_back(displayName());
    lines.push_back(pick("Wiper position: ", "Poloha bežca: ") + formatFixed(at * 100, 0) + " %");
    // Each section is floored at 0.01 Ω, so a wiper at either end shows 0.01 Ω rather than zero.
    lines.push_back(pick("R(A–wiper) = ", "R(A–bežec) = ") + fmt(std::max(0.01, at * total), "Ω"));
    lines.push_back(pick("R(wiper–B) = ", "R(bežec–B) = ") + fmt(std::max(0.01, (1 - at) * total), "Ω"));
    // The wiper is pin 2, and its voltage is the absolute solved value, not taken against either
    // end.
    if (hasPinVoltages(*this, context, 3))
        lines.push_back(pick("U wiper = ", "U bežca = ") + fmt(pinVoltages[2], "V"));
    // Power needs only a solution, not all three pin voltages.
    if (context.solved) lines.push_back("P = " + fmt(power(), "W"));
}

void Capacitor::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    defaultLines(*this, context, lines);
    if (!hasPinVoltages(*this, context, 2)) return;
    const double u = pinDifference(*this, 0, 1);
    // Stored energy ½·C·U² with C floored at 1e-18 F: 10 µF at 5 V gives 0.5 · 1e-5 · 25 = 125 µJ.
    lines.push_back(pick("Energy = ", "Energia = ") +
                    fmt(0.5 * std::max(1e-18, props[0].value) * u * u, "J"));
}

void Inductor::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    defaultLines(*this, context, lines);
    // The guard checks pin voltages although only the current is used, so this line appears
    // together with the other solution lines.
    if (!hasPinVoltages(*this, context, 2)) return;
    const double i = current();
    // ½·L·I² with L floored at 1e-15 H: 1 mH carrying 2 A gives 0.5 · 1e-3 · 4 = 2 mJ.
    lines.push_back(pick("Energy = ", "Energia = ") +
                    fmt(0.5 * std::max(1e-15, props[0].value) * i * i, "J"));
}

void Transformer::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    // All four voltages are needed: pins 0–1 give the first winding's voltage and pins 2–3 the
    // second's, shown beside the stored winding currents i1 and i2.
    if (!hasPinVoltages(*this, context, 4)) return;
    lines.push_back("U1 = " + fmt(pinDifference(*this, 0, 1), "V") + ",  I1 = " + fmt(i1, "A"));
    lines.push_back("U2 = " + fmt(pinDifference(*this, 2, 3), "V") + ",  I2 = " + fmt(i2, "A"));
}

void Lamp::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    defaultLines(*this, context, lines);
    if (hasPinVoltages(*this, context, 2))
        lines.push_back(brightnessLine(power() / std::max(1e-9, props[1].value)));
    // Resistance shows with or without a solution.
    lines.push_back("R = " + fmt(resistance(), "Ω"));
}

void DCSource::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    const double set = props[0].value;
    lines.push_back(displayName());
    // The battery form needs all three conditions: a battery, real-measurement mode and a positive
    // internal resistance in props[1]; any other source shows only its set voltage.
    const bool realBattery = isBattery() && context.realMeasurement && props[1].value > 0;
    if (realBattery) {
        lines.push_back(pick("Open-circuit voltage: ", "Napätie naprázdno: ") + fmt(set, "V") +
                        pick(", internal resistance ", ", vnútorný odpor ") + fmt(props[1].value, "Ω"));
        // Terminal voltage is pin 1 minus pin 0, the reverse of the order electricalLines uses.
        if (hasPinVoltages(*this, context, 2))
            lines.push_back(pick("Terminal voltage: ", "Napätie na svorkách: ") +
                            fmt(pinDifference(*this, 1, 0), "V"));
    } else {
        lines.push_back("U = " + fmt(set, "V"));
    }
    if (!context.solved) return;
    // Current keeps the element's own sign, while power is negated and labelled as supplied.
    lines.push_back("I = " + fmt(current(), "A"));
    lines.push_back(suppliedLine("P = ", -power(), "W"));
}

void ACSource::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    // props[0] selects the waveform, props[1] the amplitude and props[2] the frequency.
    const double amplitude = props[1].value;
    lines.push_back(displayName());
    // The instantaneous voltage is pin 1 minus pin 0, the same order as a battery's terminal
    // voltage.
    if (hasPinVoltages(*this, context, 2)) lines.push_back("u(t) = " + fmt(pinDifference(*this, 1, 0), "V"));
    lines.push_back(pick("Amplitude ", "Amplitúda ") + fmt(amplitude, "V") +
                    ", f = " + fmt(props[2].value, "Hz"));
    // Only waveform index 0 gets an RMS line; any other index, clamped to 0–3, shows amplitude and
    // frequency alone.
    const bool sine = clampedIndex(props[0].value, 0, 3) == 0;
    if (sine)
        lines.push_back(pick("RMS value = ", "Efektívna hodnota = ") +
                        fmt(std::fabs(amplitude) / std::sqrt(2.0), "V"));
    if (context.solved) lines.push_back("I = " + fmt(current(), "A"));
}

void Switch::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    // The state line goes between the name and the readings, which is why defaultLines is not used
    // here.
    lines.push_back(isOn() ? pick("On (click to switch off)", "Zapnutý (kliknutím vypnete)")
                           : pick("Off (click to switch on)", "Vypnutý (kliknutím zapnete)"));
    electricalLines(*this, context, lines);
}

void Fuse::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    defaultLines(*this, context, lines);
    // The blown notice shows whether or not a solution exists, as does the LED's burnt notice
    // below.
    if (blown)
        lines.push_back(pick("The fuse has blown – click to replace it.",
                             "Poistka je pretavená – kliknutím ju vymeníte."));
}

void LED::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    defaultLines(*this, context, lines);
    if (hasPinVoltages(*this, context, 2))
        lines.push_back(brightnessLine(current() / std::max(1e-9, props[2].value)));
    if (burnt)
        lines.push_back(pick("The LED burnt out (overcurrent) – click to replace it.",
                             "LED zhorela (nadprúd) – kliknutím ju vymeníte."));
}

void BJT::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    if (!hasPinVoltages(*this, context, 3)) return;
    // ic and ib are stored on the transistor; both voltages take pin 2 as reference, with pin 0
    // for Ube and pin 1 for Uce.
    lines.push_back("Ic = " + fmt(ic, "A") + ",  Ib = " + fmt(ib, "A"));
    lines.push_back("Ube = " + fmt(pinDifference(*this, 0, 2), "V") +
                    ",  Uce = " + fmt(pinDifference(*this, 1, 2), "V"));
    // Starts as cut-off, which the CutOff case leaves unchanged.
    const char* mode = pick("cut-off", "zatvorený");
    switch (region()) {
    case Region::Saturation:
        mode = pick("saturation", "saturácia");
        break;
    case Region::Active:
        mode = pick("active mode", "aktívny režim");
        break;
    case Region::Reverse:
        mode = pick("reverse mode", "inverzný režim");
        break;
    case Region::CutOff:
        break;
    }
    lines.push_back(pick("Mode: ", "Režim: ") + std::string(mode));
    lines.push_back("P = " + fmt(power(), "W"));
}

void MOSFET::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    if (!hasPinVoltages(*this, context, 3)) return;
    // The drain current is the stored value; Ugs and Uds use pin 2 as reference against pins 0 and
    // 1.
    lines.push_back("Id = " + fmt(drainCurrent, "A"));
    lines.push_back("Ugs = " + fmt(pinDifference(*this, 0, 2), "V") +
                    ",  Uds = " + fmt(pinDifference(*this, 1, 2), "V"));
    // Each of the three regions pushes its own complete "Mode:" line.
    switch (region()) {
    case Region::CutOff:
        lines.push_back(pick("Mode: cut-off", "Režim: zatvorený"));
        break;
    case Region::Ohmic:
        lines.push_back(pick("Mode: ohmic (linear)", "Režim: odporový (lineárny)"));
        break;
    case Region::Saturation:
        lines.push_back(pick("Mode: saturation", "Režim: saturácia"));
        break;
    }
    lines.push_back("P = " + fmt(power(), "W"));
}

void OpAmp::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    if (!hasPinVoltages(*this, context, 3)) return;
    // Pin 1 is shown as U+ and pin 0 as U−, so the listing order is the reverse of the pin order.
    lines.push_back("U+ = " + fmt(pinVoltages[1], "V") + ",  U− = " + fmt(pinVoltages[0], "V"));
    lines.push_back(pick("Uout = ", "Uvýst = ") + fmt(pinVoltages[2], "V"));
    // Output current is the negated element current.
    lines.push_back(pick("Iout = ", "Ivýst = ") + fmt(-current(), "A"));
}

void Timer555::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    // All eight pin voltages are required because GND, OUT, THR, TRIG and CTRL are indexed below.
    if (!hasPinVoltages(*this, context, 8)) return;
    // Every voltage is taken against the timer's own GND pin, not against the circuit's ground.
    const auto toGround = [&](int pin) { return pinDifference(*this, pin, GND); };
    lines.push_back(pick("Output: ", "Výstup: ") + std::string(outputHigh ? "H (1)" : "L (0)") + ",  " +
                    fmt(toGround(OUT), "V"));
    lines.push_back("THR = " + fmt(toGround(THR), "V") + ",  TRIG = " + fmt(toGround(TRIG), "V"));
    // The lower threshold is half the CTRL voltage and the upper one CTRL itself: 6 V on CTRL
    // gives 3.00 V / 6.00 V.
    lines.push_back(pick("Thresholds: ", "Prahy: ") + fmt(toGround(CTRL) / 2, "V") + " / " +
                    fmt(toGround(CTRL), "V"));
}

void LogicBase::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    // Inputs are the first inputCount pins; with no inputs or no solution the line is left out.
    if (inputCount > 0 && hasPinVoltages(*this, context, inputCount)) {
        std::vector<bool> levels;
        for (int j = 0; j < inputCount; ++j)
            levels.push_back(pinVoltages[j] > logicHighVoltage() / 2);
        lines.push_back(pick("Inputs: ", "Vstupy: ") + bits(levels));
    }
    // Outputs come from the stored levels, so this line shows even before a solution.
    lines.push_back(pick("Outputs: ", "Výstupy: ") + bits(outputs));
}

void LogicOut::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    lines.push_back(displayName());
    if (!hasPinVoltages(*this, context, 1)) return;
    // The level comes from isHigh(), not from the voltage shown below it.
    lines.push_back(pick("Level: ", "Úroveň: ") + std::string(isHigh() ? "1 (H)" : "0 (L)"));
    lines.push_back("U = " + fmt(pinVoltages[0], "V"));
}

void Meter::hoverInfo(std::vector<std::string>& lines, const HoverContext& context) const {
    const char* u = unit();
    lines.push_back(displayName());
    if (context.solved) {
        // The reading comes from valueLabel(), followed by the instantaneous, RMS and average
        // values the meter holds.
        lines.push_back(pick("Reading: ", "Údaj: ") + valueLabel());
        lines.push_back(pick("Instantaneous: ", "Okamžitá: ") + fmt(instant, u));
        // meanSquare is floored at zero before the square root, so a value just below zero cannot
        // turn into NaN.
        lines.push_back("RMS: " + fmt(std::sqrt(std::max(0.0, meanSquare)), u) +
                        pick(", average: ", ", stredná: ") + fmt(average, u));
    }
    // The real-instrument line needs real-measurement mode and a positive internal resistance in
    // props[1]; this line shows with or without a solution.
    if (context.realMeasurement && props[1].value > 0)
        lines.push_back(pick("Real instrument, internal resistance ", "Reálny prístroj, vnútorný odpor ") +
                        fmt(props[1].value, "Ω"));
    else
        lines.push_back(pick("Ideal instrument", "Ideálny prístroj"));
}

void Label::hoverInfo(std::vector<std::string>& lines, const HoverContext&) const {
    lines.push_back(info().name);
}

} // namespace kestrovale
