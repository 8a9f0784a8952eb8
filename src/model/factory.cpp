// Construction of every component kind with its parameters, in the binding property order
// (model code reads parameters by position), and the one factory that creates them all.

#include "model/translation.h"
#include "sim/diodes.h"
#include "sim/integrated.h"
#include "sim/logic.h"
#include "sim/reactive.h"
#include "sim/resistive.h"
#include "sim/sources.h"
#include "sim/transistors.h"

namespace kestrovale {

namespace {

// Used by both the battery and the meters; there a value of 0 means an ideal source or meter.
const char* const internalResistanceLabel = "Vnútorný odpor (pri reálnom meraní, 0 = ideálny)";
// Each logic class keeps the index addProperty returns for this property in vhIndex, because its
// position differs between kinds.
const char* const logicOneLabel = "Napätie log. 1";

} // namespace

Wire::Wire() {
    // The stored value is the position in this list, so 0 selects automatic colouring; reordering
    // the names changes the meaning of saved values.
    addChoiceProperty("color", "Farba vodiča",
                      {"Automaticky", "Červená", "Oranžová", "Žltá", "Zelená", "Modrá", "Fialová", "Ružová",
                       "Hnedá", "Sivá"},
                      0);
}

Resistor::Resistor() { addProperty("r", "Odpor", "Ω", 1000); }

Pot::Pot() {
    addProperty("r", "Celkový odpor", "Ω", 10000);
    // Fraction type with default 0.5, the wiper in the middle of the track.
    addProperty("pos", "Poloha bežca", "", 0.5, PropertyType::Fraction);
}

Lamp::Lamp() {
    addProperty("vr", "Menovité napätie", "V", 12);
    addProperty("pr", "Menovitý výkon", "W", 5);
}

Switch::Switch() { addChoiceProperty("on", "Stav", {"Vypnutý", "Zapnutý"}, 0); }

PushButton::PushButton() { addChoiceProperty("nc", "Typ kontaktu", {"Spínací (NO)", "Rozpínací (NC)"}, 0); }

SPDT::SPDT() { addChoiceProperty("pos", "Poloha", {"A (hore)", "B (dole)"}, 0); }

Fuse::Fuse() {
    addProperty("imax", "Menovitý prúd", "A", 1);
    addProperty("r", "Odpor", "Ω", 0.05);
}

// The note's default text is written in the language in force when it is created.
Label::Label() {
    addProperty("text", "Text", "", 0, PropertyType::Text);
    // props.back() is the Text property just added; its string is filled in here because
    // addProperty takes only a numeric default.
    props.back().text = currentLanguage == English ? "Label" : "Popis";
    addProperty("size", "Veľkosť písma", "", 1);
}

Capacitor::Capacitor() : Companion(1) {
    addProperty("c", "Kapacita", "F", 1e-5);
    addChoiceProperty("pol", "Typ", {"Nepolarizovaný", "Elektrolytický"}, 0);
}

Inductor::Inductor() : Companion(-1) { addProperty("l", "Indukčnosť", "H", 0.01); }

Transformer::Transformer() {
    addProperty("l1", "Indukčnosť primáru", "H", 1);
    addProperty("ratio", "Prevod N2/N1", "", 1);
    addProperty("k", "Činiteľ väzby k", "", 0.999);
}

Rail::Rail() { addProperty("v", "Napätie", "V", 5); }

DCSource::DCSource(int sourceKind) {
    kind = sourceKind;
    // Only a battery gets the internal resistance, so a DC source has one property and a battery
    // two, with v at index 0 in both; defaults are 9 V and 4.5 V.
    const bool battery = sourceKind == KindBattery;
    addProperty("v", "Napätie", "V", battery ? 4.5 : 9);
    if (battery) addProperty("ri", internalResistanceLabel, "Ω", 0);
}

ACSource::ACSource(int sourceKind) {
    kind = sourceKind;
    const bool square = sourceKind == KindSquare;
    // Both kinds get the same six properties in the same order; the square kind only changes
    // defaults: wave index 1, 2.5 V amplitude on a 2.5 V offset, 10 Hz.
    addChoiceProperty("wave", "Priebeh", {"Sínus", "Obdĺžnik", "Trojuholník", "Píla"}, square ? 1 : 0);
    addProperty("amp", "Amplitúda", "V", square ? 2.5 : 10);
    addProperty("freq", "Frekvencia", "Hz", square ? 10 : 50);
    addProperty("off", "Jednosmerná zložka", "V", square ? 2.5 : 0);
    addProperty("phase", "Fáza", "°", 0);
    addProperty("duty", "Strieda", "%", 50);
}

CurrentSource::CurrentSource() { addProperty("i", "Prúd", "A", 0.01); }

Meter::Meter(int meterKind) {
    kind = meterKind;
    // Mode index 0, the instantaneous DC reading, is the default for both voltmeter and ammeter.
    addChoiceProperty("mode", "Režim merania",
                      {"DC – okamžitá hodnota", "AC – efektívna hodnota (RMS)", "Stredná hodnota"}, 0);
    addProperty("rin", internalResistanceLabel, "Ω", 0);
}

Diode::Diode(int diodeKind) {
    kind = diodeKind;
    // For LED and Zener the base adds nothing, so their own properties start at index 0; a plain
    // diode has is at 0 and n at 1.
    if (diodeKind != KindDiode) return; // LED and Zener carry their own parameters
    addProperty("is", "Saturačný prúd Is", "A", 1e-14);
    addProperty("n", "Emisný koeficient n", "", 1);
}

// Passing KindLED makes the Diode base skip its own properties.
LED::LED() : Diode(KindLED) {
    addChoiceProperty("color", "Farba", {"Červená", "Zelená", "Žltá", "Modrá", "Biela", "Oranžová"}, 0);
    addProperty("vf", "Prahové napätie Uf", "V", 1.8);
    addProperty("imax", "Menovitý prúd", "A", 0.02);
    addChoiceProperty("burn", "Môže zhorieť", {"Nie", "Áno"}, 1);
}

Zener::Zener() : Diode(KindZener) { addProperty("vz", "Zenerovo napätie", "V", 5.1); }

BJT::BJT(int bjtKind) {
    kind = bjtKind;
    // PNP gets polarity -1 and every other kind +1; the MOSFET below does the same for PMOS.
    polarity = bjtKind == KindPNP ? -1 : 1;
    addProperty("beta", "Prúdové zosilnenie β (h21E)", "", 100);
    addProperty("is", "Saturačný prúd Is", "A", 1e-14);
    addProperty("br", "Inverzné zosilnenie βR", "", 1);
}

MOSFET::MOSFET(int mosKind) {
    kind = mosKind;
    polarity = mosKind == KindPMOS ? -1 : 1;
    addProperty("vt", "Prahové napätie |Uth|", "V", 1.5);
    addProperty("k", "Strmosť K", "A/V²", 0.05);
    addProperty("lambda", "Modulácia dĺžky kanála λ", "1/V", 0.01);
}

OpAmp::OpAmp() {
    addProperty("a", "Zosilnenie naprázdno A", "", 100000);
    addProperty("vmax", "Max. výstupné napätie", "V", 15);
    addProperty("vmin", "Min. výstupné napätie", "V", -15);
}

Gate::Gate(int gateKind) {
    kind = gateKind;
    // A NOT gate has no input-count choice, so vh is at index 0 for NOT and 1 for every other
    // gate; choice 0 means two inputs.
    if (!isNot()) addChoiceProperty("inputs", "Počet vstupov", {"2", "3", "4"}, 0);
    vhIndex = addProperty("vh", logicOneLabel, "V", 5);
}

FlipFlop::FlipFlop(int flipFlopKind) {
    kind = flipFlopKind;
    vhIndex = addProperty("vh", logicOneLabel, "V", 5);
}

LogicIn::LogicIn(int inputKind) {
    kind = inputKind;
    // A clock gets a frequency, any other input a 0/1 state choice; either way vh ends up at index
    // 1.
    if (inputKind == KindClock)
        addProperty("freq", "Frekvencia", "Hz", 2);
    else
        addChoiceProperty("state", "Stav", {"0 (L)", "1 (H)"}, 0);
    vhIndex = addProperty("vh", logicOneLabel, "V", 5);
}

LogicOut::LogicOut() { addProperty("th", "Prahové napätie", "V", 2.5); }

namespace {

// Every kind's class, in catalogue order.
ElementPtr constructKind(int kind) {
    // Kinds that share a class pass their kind to its constructor, which picks the defaults; a
    // kind with no case gives nullptr.
    switch (kind) {
    case KindWire: return std::make_unique<Wire>();
    case KindGround: return std::make_unique<Ground>();
    case KindRail: return std::make_unique<Rail>();
    case KindResistor: return std::make_unique<Resistor>();
    case KindPot: return std::make_unique<Pot>();
    case KindCapacitor: return std::make_unique<Capacitor>();
    case KindInductor: return std::make_unique<Inductor>();
    case KindTransformer: return std::make_unique<Transformer>();
    case KindLamp: return std::make_unique<Lamp>();
    case KindDC:
    case KindBattery: return std::make_unique<DCSource>(kind);
    case KindAC:
    case KindSquare: return std::make_unique<ACSource>(kind);
    case KindCurrentSource: return std::make_unique<CurrentSource>();
    case KindSwitch: return std::make_unique<Switch>();
    case KindPushButton: return std::make_unique<PushButton>();
    case KindSPDT: return std::make_unique<SPDT>();
    case KindFuse: return std::make_unique<Fuse>();
    case KindDiode: return std::make_unique<Diode>();
    case KindLED: return std::make_unique<LED>();
    case KindZener: return std::make_unique<Zener>();
    case KindNPN:
    case KindPNP: return std::make_unique<BJT>(kind);
    case KindNMOS:
    case KindPMOS: return std::make_unique<MOSFET>(kind);
    case KindOpAmp: return std::make_unique<OpAmp>();
    case KindTimer555: return std::make_unique<Timer555>();
    case KindLogicIn:
    case KindClock: return std::make_unique<LogicIn>(kind);
    case KindLogicOut: return std::make_unique<LogicOut>();
    case KindAND:
    case KindOR:
    case KindNOT:
    case KindNAND:
    case KindNOR:
    case KindXOR: return std::make_unique<Gate>(kind);
    case KindDFF:
    case KindJKFF: return std::make_unique<FlipFlop>(kind);
    case KindVoltmeter:
    case KindAmmeter: return std::make_unique<Meter>(kind);
    case KindProbe: return std::make_unique<Probe>();
    case KindText: return std::make_unique<Label>();
    default: return nullptr;
    }
}

} // namespace

ElementPtr createElement(int kind) {
    ElementPtr element = constructKind(kind);
    // An unknown kind gives nullptr with no other work done.
    if (!element) return nullptr;
    // Set here for every class, including those whose constructors never assign kind.
    element->kind = kind;
    // Runs only after the constructor has added every property, followed by resetState.
    element->applyProperties();
    element->resetState();
    return element;
}

} // namespace kestrovale
