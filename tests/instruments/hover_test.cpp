/*
 * Checks the hover text of each element kind in English and in Slovak, line by line. Each
 * `HoverCase` names a kind, a state to apply and the expected lines. The state is built by nesting
 * `named`, `solved` and `as`, and each helper runs the one it wraps after its own step.
 * `hoverLines` creates a fresh element, applies the state and passes the case's two flags to
 * `hoverInfo`. The cases cover elements never solved, which show their title and any settings, and
 * solved ones, which add readings derived from their pin voltages and current.
 */
#include "sim/diodes.h"
#include "sim/integrated.h"
#include "sim/logic.h"
#include "sim/reactive.h"
#include "sim/resistive.h"
#include "sim/sources.h"
#include "sim/transistors.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrovale {
namespace {

using test::LanguageScope;
using Lines = std::vector<std::string>;

// An element in a given electrical state, and the lines it shows in both languages.
struct HoverCase {
    // Used as the test name by the suite's name generator and by `PrintTo`, so it must be unique
    // and a valid identifier.
    const char* name;
    // Passed to `createElement`; the element it yields must match the type named in any `as<T>`
    // within `state`.
    int kind;
    // Optional: an empty function leaves the element as `createElement` made it, as with the
    // square generator and the text note.
    std::function<void(Element&)> state;
    // Expected lines in the order `hoverInfo` appends them; the whole vector is compared, so an
    // extra or missing line fails the case.
    Lines english;
    Lines slovak;
    // Passed as the first field of `hoverInfo`'s second argument. With it set, the battery shows
    // its internal resistance and the ammeter is described as a real instrument.
    bool realMeasurement = false;
    bool solution = true; // a step has been accepted since the circuit was built
    // Lets gtest print the case by its name rather than as raw bytes, since a struct holding
    // `std::function` has no printer of its own.
    friend void PrintTo(const HoverCase& c, std::ostream* out) { *out << c.name; }
};

// Pin voltages as the last accepted step left them, and the element's current.
std::function<void(Element&)> solved(std::vector<double> volts, double current = 0,
                                     std::function<void(Element&)> more = {}) {
    // `volts` and `more` are captured by value, so the function can outlive the call that built
    // it. `more` runs last, so it can set kind-specific state on top of the common pin voltages
    // and current.
    return [=](Element& e) {
        e.pinVoltages = volts;
        e.currentValue = current;
        if (more) more(e);
    };
}

// The label is set before `then` runs, so `named("R1", solved(...))` gives a labelled element in
// the solved state.
std::function<void(Element&)> named(const char* label, std::function<void(Element&)> then = {}) {
    return [=](Element& e) {
        e.label = label;
        if (then) then(e);
    };
}

// The case's kind must create an element whose dynamic type is `T`, because `static_cast` does no
// check at run time.
template <class T> std::function<void(Element&)> as(std::function<void(T&)> f) {
    return [=](Element& e) { f(static_cast<T&>(e)); };
}

// A new element on each call keeps the English and the Slovak runs apart, so state applied for one
// never leaks into the other.
Lines hoverLines(const HoverCase& c) {
    ElementPtr e = createElement(c.kind);
    if (c.state) c.state(*e);
    Lines lines;
    e->hoverInfo(lines, {c.realMeasurement, c.solution});
    return lines;
}

class HoverLines : public ::testing::TestWithParam<HoverCase> {};

// The inner block ends the English scope before the Slovak scope starts, so the two languages
// never overlap.
TEST_P(HoverLines, InEnglishAndSlovak) {
    {
        LanguageScope english(English);
        EXPECT_EQ(hoverLines(GetParam()), GetParam().english);
    }
    LanguageScope slovak(Slovak);
    EXPECT_EQ(hoverLines(GetParam()), GetParam().slovak);
}

// Readings follow from the state set in each case. For the resistor, U = 5 − 1 = 4 V and P = 4 V ·
// 4 mA = 16 mW. For the rail, −0.01 A shows as 10 mA supplied and P = 5 V · 10 mA = 50 mW. For the
// ideal battery, 4.5 V · 0.1 A = 450 mW, and for the real one, 4.4 V · 0.2 A = 880 mW. A wiper of
// 0.25 splits 10 kΩ into 2.5 kΩ and 7.5 kΩ; at 1.4 it shows 100 % and a 10 mΩ remainder. The sine
// generator's RMS value is 10/√2 = 7.07 V. Twenty times a rating would be 2000 % but shows as 999
// %.
const HoverCase hoverCases[] = {
    {"NeverSolvedResistor", KindResistor, named("R1"), {"R1 – Resistor"}, {"R1 – Rezistor"}, false, false},
    // A built circuit holds zeros where the solution will be; they are no reading.
    {"BuiltButNeverSolvedResistor",
     KindResistor,
     named("R1", solved({0, 0})),
     {"R1 – Resistor"},
     {"R1 – Rezistor"},
     false,
     false},
    {"NeverSolvedInductor",
     KindInductor,
     named("L1", solved({0, 0})),
     {"L1 – Inductor"},
     {"L1 – Cievka"},
     false,
     false},
    {"NeverSolvedLampKeepsItsRating",
     KindLamp,
     named("Z1", solved({0, 0})),
     {"Z1 – Lamp", "R = 28.8 Ω"},
     {"Z1 – Žiarovka", "R = 28.8 Ω"},
     false,
     false},
    {"NeverSolvedBurntLed",
     KindLED,
     named("D1", solved({0, 0}, 0, as<LED>([](LED& d) { d.burnt = true; }))),
     {"D1 – LED", "The LED burnt out (overcurrent) – click to replace it."},
     {"D1 – LED dióda", "LED zhorela (nadprúd) – kliknutím ju vymeníte."},
     false,
     false},
    {"NeverSolvedBatteryShowsItsSetting",
     KindBattery,
     named("B1", solved({0, 0})),
     {"B1 – Battery", "U = 4.5 V"},
     {"B1 – Batéria", "U = 4.5 V"},
     false,
     false},
    {"NeverSolvedVoltmeter",
     KindVoltmeter,
     named("V1", solved({0, 0})),
     {"V1 – Voltmeter", "Ideal instrument"},
     {"V1 – Voltmeter", "Ideálny prístroj"},
     false,
     false},
    {"Resistor",
     KindResistor,
     named("R1", solved({5, 1}, 0.004)),
     {"R1 – Resistor", "U = 4 V", "I = 4 mA", "P = 16 mW"},
     {"R1 – Rezistor", "U = 4 V", "I = 4 mA", "P = 16 mW"}},
    {"UnnamedUnsolvedWire", KindWire, solved({0, 0}), {"Wire"}, {"Vodič"}, false, false},
    {"Wire",
     KindWire,
     solved({3.3, 3.3}, 0.002),
     {"Wire", "U = 3.3 V  (to ground)", "I = 2 mA"},
     {"Vodič", "U = 3.3 V  (voči zemi)", "I = 2 mA"}},
    {"Ground", KindGround, solved({0}), {"Ground (0 V)"}, {"Uzemnenie (0 V)"}},
    {"Rail",
     KindRail,
     solved({5}, -0.01),
     {"Supply rail +5 V", "I = 10 mA (supplied)", "P = 50 mW (supplied)"},
     {"Napájací bod +5 V", "I = 10 mA (dodávaný)", "P = 50 mW (dodávaný)"}},
    {"NegativeRail",
     KindRail,
     [](Element& e) { e.props[0].value = -12; },
     {"Supply rail -12 V"},
     {"Napájací bod -12 V"},
     false,
     false},
    {"ChangeoverSwitchShowsItsTitleAlone",
     KindSPDT,
     named("S1", solved({5, 5, 0})),
     {"S1 – Changeover switch"},
     {"S1 – Prepínač"}},
    {"Probe", KindProbe, solved({2.5}), {"Voltage probe", "U = 2.5 V"}, {"Sonda napätia", "U = 2.5 V"}},
    {"Potentiometer",
     KindPot,
     named("P1", solved({10, 0, 7.5}, 0, [](Element& e) { e.props[1].value = 0.25; })),
     {"P1 – Potentiometer", "Wiper position: 25 %", "R(A–wiper) = 2.5 kΩ", "R(wiper–B) = 7.5 kΩ",
      "U wiper = 7.5 V", "P = 0 W"},
     {"P1 – Potenciometer", "Poloha bežca: 25 %", "R(A–bežec) = 2.5 kΩ", "R(bežec–B) = 7.5 kΩ",
      "U bežca = 7.5 V", "P = 0 W"}},
    {"PotentiometerAtItsEnd",
     KindPot,
     [](Element& e) { e.props[1].value = 1.4; },
     {"Potentiometer", "Wiper position: 100 %", "R(A–wiper) = 10 kΩ", "R(wiper–B) = 10 mΩ"},
     {"Potenciometer", "Poloha bežca: 100 %", "R(A–bežec) = 10 kΩ", "R(bežec–B) = 10 mΩ"},
     false,
     false},
    {"Capacitor",
     KindCapacitor,
     named("C1", solved({10, 0})),
     {"C1 – Capacitor", "U = 10 V", "I = 0 A", "P = 0 W", "Energy = 500 µJ"},
     {"C1 – Kondenzátor", "U = 10 V", "I = 0 A", "P = 0 W", "Energia = 500 µJ"}},
    {"Inductor",
     KindInductor,
     named("L1", solved({0, 0}, 2)),
     {"L1 – Inductor", "U = 0 V", "I = 2 A", "P = 0 W", "Energy = 20 mJ"},
     {"L1 – Cievka", "U = 0 V", "I = 2 A", "P = 0 W", "Energia = 20 mJ"}},
    {"Transformer",
     KindTransformer,
     named("T1", solved({10, 0, 5, 0}, 0, as<Transformer>([](Transformer& t) {
                            // The secondary current keeps its sign in the text (−200 mA), unlike
                            // the rails and sources, which show a magnitude marked as supplied.
                            t.i1 = 0.1;
                            t.i2 = -0.2;
                        }))),
     {"T1 – Transformer", "U1 = 10 V,  I1 = 100 mA", "U2 = 5 V,  I2 = -200 mA"},
     {"T1 – Transformátor", "U1 = 10 V,  I1 = 100 mA", "U2 = 5 V,  I2 = -200 mA"}},
    {"LampAtTwentyTimesItsRating",
     KindLamp,
     named("Z1", solved({100, 0}, 1)),
     {"Z1 – Lamp", "U = 100 V", "I = 1 A", "P = 100 W", "Brightness: 999 %", "R = 28.8 Ω"},
     {"Z1 – Žiarovka", "U = 100 V", "I = 1 A", "P = 100 W", "Jas: 999 %", "R = 28.8 Ω"}},
    {"IdealBattery",
     KindBattery,
     named("B1", solved({0, 4.5}, 0.1, [](Element& e) { e.props[1].value = 0.5; })),
     {"B1 – Battery", "U = 4.5 V", "I = 100 mA", "P = 450 mW (supplied)"},
     {"B1 – Batéria", "U = 4.5 V", "I = 100 mA", "P = 450 mW (dodávaný)"}},
    {"RealBatteryWithoutInternalResistance",
     KindBattery,
     named("B1", solved({0, 4.5}, 0.1)),
     {"B1 – Battery", "U = 4.5 V", "I = 100 mA", "P = 450 mW (supplied)"},
     {"B1 – Batéria", "U = 4.5 V", "I = 100 mA", "P = 450 mW (dodávaný)"},
     true},
    {"RealBattery",
     KindBattery,
     named("B1", solved({0, 4.4}, 0.2, [](Element& e) { e.props[1].value = 0.5; })),
     {"B1 – Battery", "Open-circuit voltage: 4.5 V, internal resistance 500 mΩ", "Terminal voltage: 4.4 V",
      "I = 200 mA", "P = 880 mW (supplied)"},
     {"B1 – Batéria", "Napätie naprázdno: 4.5 V, vnútorný odpor 500 mΩ", "Napätie na svorkách: 4.4 V",
      "I = 200 mA", "P = 880 mW (dodávaný)"},
     true},
    {"SineGenerator",
     KindAC,
     named("G1", solved({0, -3}, 0.001)),
     {"G1 – AC source", "u(t) = -3 V", "Amplitude 10 V, f = 50 Hz", "RMS value = 7.07 V", "I = 1 mA"},
     {"G1 – Striedavý zdroj", "u(t) = -3 V", "Amplitúda 10 V, f = 50 Hz", "Efektívna hodnota = 7.07 V",
      "I = 1 mA"}},
    {"SquareGeneratorHasNoRmsLine",
     KindSquare,
     {},
     {"Square wave generator", "Amplitude 2.5 V, f = 10 Hz"},
     {"Generátor obdĺžnika", "Amplitúda 2.5 V, f = 10 Hz"},
     false,
     false},
    {"SwitchOn",
     KindSwitch,
     named("S1", solved({5, 5}, 0.01, [](Element& e) { e.props[0].value = 1; })),
     {"S1 – Switch", "On (click to switch off)", "U = 0 V", "I = 10 mA", "P = 0 W"},
     {"S1 – Spínač", "Zapnutý (kliknutím vypnete)", "U = 0 V", "I = 10 mA", "P = 0 W"}},
    {"SwitchOffUnsolved",
     KindSwitch,
     named("S1"),
     {"S1 – Switch", "Off (click to switch on)"},
     {"S1 – Spínač", "Vypnutý (kliknutím zapnete)"},
     false,
     false},
    {"BlownFuse",
     KindFuse,
     named("F1", solved({5, 0}, 0, as<Fuse>([](Fuse& f) { f.blown = true; }))),
     {"F1 – Fuse", "U = 5 V", "I = 0 A", "P = 0 W", "The fuse has blown – click to replace it."},
     {"F1 – Poistka", "U = 5 V", "I = 0 A", "P = 0 W", "Poistka je pretavená – kliknutím ju vymeníte."}},
    {"LedAtHalfItsRating",
     KindLED,
     named("D1", solved({2, 0}, 0.01)),
     {"D1 – LED", "U = 2 V", "I = 10 mA", "P = 20 mW", "Brightness: 50 %"},
     {"D1 – LED dióda", "U = 2 V", "I = 10 mA", "P = 20 mW", "Jas: 50 %"}},
    {"BurntLedAtTwentyTimesItsRating",
     KindLED,
     named("D1", solved({3, 0}, 0.4, as<LED>([](LED& d) { d.burnt = true; }))),
     {"D1 – LED", "U = 3 V", "I = 400 mA", "P = 1.2 W", "Brightness: 999 %",
      "The LED burnt out (overcurrent) – click to replace it."},
     {"D1 – LED dióda", "U = 3 V", "I = 400 mA", "P = 1.2 W", "Jas: 999 %",
      "LED zhorela (nadprúd) – kliknutím ju vymeníte."}},
    {"ActiveNpn",
     KindNPN,
     named("Q1", solved({0.7, 5, 0}, 0, as<BJT>([](BJT& q) {
                            // The power adds both junctions: 5 V · 1 mA + 0.7 V · 10 µA = 5.007
                            // mW, shown as 5.01 mW.
                            q.ib = 1e-5;
                            q.ic = 1e-3;
                        }))),
     {"Q1 – NPN transistor", "Ic = 1 mA,  Ib = 10 µA", "Ube = 700 mV,  Uce = 5 V", "Mode: active mode",
      "P = 5.01 mW"},
     {"Q1 – Tranzistor NPN", "Ic = 1 mA,  Ib = 10 µA", "Ube = 700 mV,  Uce = 5 V", "Režim: aktívny režim",
      "P = 5.01 mW"}},
    {"UnsolvedTransistorShowsItsTitleAlone",
     KindNPN,
     named("Q1", solved({0, 0, 0})),
     {"Q1 – NPN transistor"},
     {"Q1 – Tranzistor NPN"},
     false,
     false},
    {"SaturatedMosfet",
     KindNMOS,
     named("M1", solved({5, 10, 0}, 0, as<MOSFET>([](MOSFET& m) { m.drainCurrent = 0.2; }))),
     {"M1 – N-MOSFET", "Id = 200 mA", "Ugs = 5 V,  Uds = 10 V", "Mode: saturation", "P = 2 W"},
     {"M1 – N-MOSFET", "Id = 200 mA", "Ugs = 5 V,  Uds = 10 V", "Režim: saturácia", "P = 2 W"}},
    {"OpAmp",
     KindOpAmp,
     named("IO1", solved({1, 1.5, 12}, -0.002)),
     {"IO1 – Operational amplifier", "U+ = 1.5 V,  U− = 1 V", "Uout = 12 V", "Iout = 2 mA"},
     {"IO1 – Operačný zosilňovač", "U+ = 1.5 V,  U− = 1 V", "Uvýst = 12 V", "Ivýst = 2 mA"}},
    {"Timer555",
     KindTimer555,
     named("IO1",
           solved({9, 0, 3, 6, 0, 8.5, 9, 6}, 0, as<Timer555>([](Timer555& t) { t.outputHigh = true; }))),
     {"IO1 – 555 timer", "Output: H (1),  8.5 V", "THR = 6 V,  TRIG = 3 V", "Thresholds: 3 V / 6 V"},
     {"IO1 – Časovač 555", "Výstup: H (1),  8.5 V", "THR = 6 V,  TRIG = 3 V", "Prahy: 3 V / 6 V"}},
    {"AndGate",
     KindAND,
     solved({5, 1, 0}, 0, as<Gate>([](Gate& g) { g.outputs = {false}; })),
     {"AND gate", "Inputs: 1 0 ", "Outputs: 0 "},
     {"Hradlo AND", "Vstupy: 1 0 ", "Výstupy: 0 "}},
    {"LogicInputHasNoInputs",
     KindLogicIn,
     solved({5}, 0, as<LogicIn>([](LogicIn& l) { l.outputs = {true}; })),
     {"Logic input", "Outputs: 1 "},
     {"Logický vstup", "Výstupy: 1 "}},
    {"LogicOutput",
     KindLogicOut,
     solved({3}),
     {"Logic output", "Level: 1 (H)", "U = 3 V"},
     {"Logický výstup", "Úroveň: 1 (H)", "U = 3 V"}},
    {"IdealVoltmeterInRmsMode",
     KindVoltmeter,
     named("V1", as<Meter>([](Meter& m) {
               // Mode 1 is RMS, so the reading is √50 = 7.07 V. The instantaneous and average
               // values still get their own lines.
               m.props[0].value = 1;
               m.instant = 1;
               m.meanSquare = 50;
               m.average = 0.5;
           })),
     {"V1 – Voltmeter", "Reading: 7.07 V RMS", "Instantaneous: 1 V", "RMS: 7.07 V, average: 500 mV",
      "Ideal instrument"},
     {"V1 – Voltmeter", "Údaj: 7.07 V RMS", "Okamžitá: 1 V", "RMS: 7.07 V, stredná: 500 mV",
      "Ideálny prístroj"}},
    {"RealAmmeterAveraging",
     KindAmmeter,
     named("A1", as<Meter>([](Meter& m) {
               // Mode 2 reads the average, shown with "avg.". The 0.1 Ω resistance appears only
               // because the case sets `realMeasurement`. The RMS shows 0 A because `meanSquare`
               // is never set.
               m.props[0].value = 2;
               m.props[1].value = 0.1;
               m.average = 0.02;
           })),
     {"A1 – Ammeter", "Reading: 20 mA avg.", "Instantaneous: 0 A", "RMS: 0 A, average: 20 mA",
      "Real instrument, internal resistance 100 mΩ"},
     {"A1 – Ampérmeter", "Údaj: 20 mA stred.", "Okamžitá: 0 A", "RMS: 0 A, stredná: 20 mA",
      "Reálny prístroj, vnútorný odpor 100 mΩ"},
     true},
    {"TextNote", KindText, {}, {"Text / label"}, {"Text / popis"}},
};

// Test names come from each case's `name`, so two cases with the same name would clash.
INSTANTIATE_TEST_SUITE_P(Hover, HoverLines, ::testing::ValuesIn(hoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrovale
