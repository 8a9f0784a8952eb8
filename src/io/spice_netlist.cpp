#include "io/spice_netlist.h"

#include "instruments/waveforms.h"
#include "model/si_number.h"
#include "sim/diodes.h"
#include "sim/integrated.h"
#include "sim/logic.h"
#include "sim/reactive.h"
#include "sim/resistive.h"
#include "sim/sim.h"
#include "sim/sources.h"
#include "sim/transistors.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace kestrovale {

namespace {

// Fifteen significant digits, with a decimal point in any locale: 1/1e-9 is written 1e+09.
std::string number(double x) {
    return formatGeneral(x + 0.0, 15);
}

// Letters, digits and '_' only: SPICE splits names at anything else.
std::string sanitized(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        out += std::isalnum(c) && c < 128 ? char(c) : '_';
    return out;
}

// What the circuit's author wrote (a file name, a designator) as the text of a comment line: a
// line break would end the comment and start a line SPICE obeys, such as a .control block that
// runs shell commands. Control characters (C0, DEL, C1) and the Unicode line and paragraph
// separators become spaces.
std::string commentText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += ' ';
            ++i;
        } else if (c == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {
            out += ' ';
            i += 2;
        } else {
            out += char(c);
        }
    }
    return out;
}

const char* const ledColourNames[] = {"red", "green", "yellow", "blue", "white", "orange"};

// A clock that changes level more often than this within the run is written as a periodic
// pulse even where its edges fall between our steps.
constexpr std::size_t mostClockEdges = 10000;

// The name a column's vector gets: "col_" and the trace's name in lower case, one '_' for every
// run of other characters ("R1: I" → "col_r1_i").
std::string columnVectorName(const std::string& traceName) {
    std::string name = "col_";
    for (unsigned char c : traceName) {
        if (std::isalnum(c) && c < 128)
            name += char(std::tolower(c));
        else if (name.back() != '_')
            name += '_';
    }
    if (name.back() == '_') name.pop_back();
    return name;
}

// The step ends at which our clock changes level within the run. The simulator samples a clock at
// the end of every step, an edge within its tolerance after the end counting as passed, and the
// new level drives the circuit from that instant on.
std::vector<double> clockEdges(const LogicIn& clock, double step, double span) {
    const double halfPeriod = 0.5 / clock.clockFrequency(), tolerance = edgeToleranceFraction * step;
    const auto highAfterStep = [&](long k) { return clock.clockHighAt(double(k) * step + tolerance); };
    std::vector<double> edges;
    for (long boundary = 1; double(boundary) * halfPeriod <= span && edges.size() < mostClockEdges;
         ++boundary) {
        const bool level = boundary % 2 == 0; // high before the first boundary
        long k = std::max(1L, long(std::ceil((double(boundary) * halfPeriod - tolerance) / step)));
        while (k > 1 && highAfterStep(k - 1) == level)
            --k;
        while (highAfterStep(k) != level)
            ++k;
        edges.push_back(double(k) * step);
    }
    return edges;
}

// The first output of a logic part as a reset leaves it: evaluated with every input low.
bool resetLevel(const LogicBase& logic) {
    ElementPtr fresh = createElement(logic.kind);
    fresh->props = logic.props;
    fresh->applyProperties();
    fresh->resetState();
    return static_cast<const LogicBase&>(*fresh).outputs[0];
}

class NetlistWriter {
  public:
    NetlistWriter(Sim& simulator, const SpiceRun& spiceRun) : sim(simulator), run(spiceRun) {}

    SpiceNetlist write(const std::string& title);

  private:
    Sim& sim;
    const SpiceRun& run;
    SpiceNetlist result;
    std::string devices;
    std::string models;
    std::set<std::string> usedNames;
    // Pins whose current a column reads, each through a 0 V source in its lead, by element and
    // pin: the element's terminal is then the source's far end, "sense_<position>_<pin>".
    std::map<std::pair<const Element*, int>, std::string> senses;
    std::map<const Element*, std::size_t> positions; // in the circuit, for the senses' names
    std::vector<std::string> columnExpressions;      // of result.columns, in order

    void nameNodes();
    // Where the element's pin or internal node is wired: the node, or the pin's sensing node.
    std::string node(const Element& e, int index) const;
    const std::string& outerNode(const Element& e, int index) const {
        return result.nodeNames[e.nodes[index]];
    }
    std::string voltage(const Element& e, int index) const { return "v(" + node(e, index) + ")"; }
    std::string uniqueName(char letter, const Element& e, const std::string& suffix = "");
    // The current into a pin, as an expression of saved vectors; registers the senses it needs.
    // None for a part left out.
    std::optional<std::string> pinCurrent(const Element& e, int pin);
    std::optional<std::string> wireCurrent(const Wire& wire);
    std::optional<std::string> quantity(const Element& e, int quantityCode);
    std::string pinVoltage(const Element& e, int pin) const;
    void planColumns();
    // An edge as short as the solver allows: our sources jump within one step.
    double edgeTime(double period) const { return std::min(run.step, period) * 1e-3; }
    void line(const std::string& text) { devices += text + '\n'; }
    void comment(const Element& e, const std::string& text) {
        line("* " + commentText(e.displayName()) + ": " + text);
    }
    void omit(const Element& e, const char* why);
    void resistor(const Element& e, const std::string& suffix, int a, int b, double ohms);
    void voltageSource(const Element& e, const std::string& name, const std::string& plus,
                       const std::string& minus, const std::string& value, double seriesOhms);
    void writeElement(Element& e);
    void writeSource(const ACSource& source);
    void writeDiode(const Diode& diode);
    void writeTransistor(const Element& e);
    void writeTransformer(const Transformer& transformer);
    void writeLogic(const LogicBase& logic);
    std::string clockSource(const LogicIn& clock, const std::string& terminals) const;
    void writeMeter(const Meter& meter);
    // Returns the coil's name.
    std::string writeCoil(const Element& e, const std::string& suffix, int a, int b, double henry);
    // " AC 1" after the input's direct value in an .ac analysis, else nothing.
    std::string acDrive(const Element& e) const { return run.ac && run.ac->input == &e ? " AC 1" : ""; }
    void writeSenses();
    void writeColumns();
};

std::string NetlistWriter::uniqueName(char letter, const Element& e, const std::string& suffix) {
    std::string name = spiceElementName(letter, e) + suffix;
    if (!usedNames.insert(name).second) {
        const std::string withId = name + "_" + std::to_string(e.id);
        name = withId;
        for (int n = 2; !usedNames.insert(name).second; ++n)
            name = withId + "_" + std::to_string(n);
    }
    return name;
}

// A node where a voltmeter's pin sits is named after the voltmeter, first voltmeter first.
void NetlistWriter::nameNodes() {
    result.nodeNames.resize(std::size_t(std::max(sim.nodeCount, 1)));
    for (int n = 0; n < sim.nodeCount; ++n)
        result.nodeNames[std::size_t(n)] = std::to_string(n);
    std::vector<bool> named(result.nodeNames.size(), false);
    for (const ElementPtr& e : sim.circuit.elements) {
        if (e->kind != KindVoltmeter || e->label.empty()) continue;
        for (int pin = 0; pin < 2; ++pin) {
            const int n = e->nodes[std::size_t(pin)];
            if (n == 0 || named[std::size_t(n)]) continue;
            named[std::size_t(n)] = true;
            result.nodeNames[std::size_t(n)] += "_" + sanitized(e->label) + (pin == 0 ? "" : "_minus");
        }
    }
}

std::string NetlistWriter::node(const Element& e, int index) const {
    const auto sensed = index < e.pinCount() ? senses.find({&e, index}) : senses.end();
    return sensed == senses.end() ? outerNode(e, index) : "sense_" + sensed->second;
}

std::string NetlistWriter::pinVoltage(const Element& e, int pin) const {
    return e.nodes[std::size_t(pin)] == 0 ? "" : "v(" + outerNode(e, pin) + ")";
}

// Parts that carry no current at any pin, and those left out, which SPICE cannot measure.
std::optional<std::string> NetlistWriter::pinCurrent(const Element& e, int pin) {
    switch (e.kind) {
    case KindWire: {
        const std::optional<std::string> current = wireCurrent(static_cast<const Wire&>(e));
        if (!current || pin == 0) return current;
        return "-(" + *current + ")";
    }
    case KindGround:
    case KindProbe:
    case KindLogicOut:
    case KindText:
        return "0";
    case KindTimer555:
    case KindDFF:
    case KindJKFF:
        return std::nullopt;
    default: {
        std::string& sense = senses[{&e, pin}];
        if (sense.empty()) sense = std::to_string(positions.at(&e)) + "_" + std::to_string(pin);
        return "i(vsense_" + sense + ")";
    }
    }
}

// As the simulator finds it: the pin currents beyond the wire in its wire forest.
std::optional<std::string> NetlistWriter::wireCurrent(const Wire& wire) {
    const int point = wire.treePoint;
    if (point < 0) return "0";
    std::string sum;
    for (int k = sim.wireSubtreeStart[std::size_t(point)]; k < sim.wireSubtreeEnd[std::size_t(point)]; ++k) {
        for (const ElementPin& pin :
             sim.pointElementPins[std::size_t(sim.wireSubtreeOrder[std::size_t(k)])]) {
            const std::optional<std::string> current = pinCurrent(*pin.element, pin.pin);
            if (!current) return std::nullopt;
            if (*current != "0") sum += std::string(sum.empty() ? "" : " + ") + *current;
        }
    }
    if (sum.empty()) return "0";
    const bool towardsSecondEnd = sim.points[std::size_t(point)] == IntPoint{wire.x2, wire.y2};
    return towardsSecondEnd ? sum : "-(" + sum + ")";
}

// A voltage, current or power as the element reports it (voltagePins, currentPin, power).
std::optional<std::string> NetlistWriter::quantity(const Element& e, int quantityCode) {
    if (quantityCode == QuantityVoltage) {
        const Element::PinPair pins = e.voltagePins();
        const std::string plus = pins.plus < 0 ? "" : pinVoltage(e, pins.plus);
        const std::string minus = pins.minus < 0 ? "" : pinVoltage(e, pins.minus);
        if (minus.empty()) return plus.empty() ? "0" : plus;
        return (plus.empty() ? "0" : plus) + " - " + minus;
    }
    if (quantityCode == QuantityCurrent) {
        const Element::CurrentPin pin = e.currentPin();
        const std::optional<std::string> current = pinCurrent(e, pin.pin);
        if (!current || pin.sign > 0) return current;
        return "-(" + *current + ")";
    }
    if (e.kind == KindOpAmp) return "0"; // its supply is not modelled, so neither is its power
    std::string sum;
    for (int pin = 0; pin < e.pinCount(); ++pin) {
        const std::optional<std::string> current = pinCurrent(e, pin);
        if (!current) return std::nullopt;
        const std::string voltage = pinVoltage(e, pin);
        if (*current != "0" && !voltage.empty())
            sum += std::string(sum.empty() ? "(" : " + (") + *current + ") * " + voltage;
    }
    return sum.empty() ? "0" : sum;
}

// The Waveforms' quantities, before the devices are written so that the pins they read are sensed.
void NetlistWriter::planColumns() {
    for (std::size_t k = 0; k < sim.circuit.elements.size(); ++k)
        positions[sim.circuit.elements[k].get()] = k;
    std::set<std::string> vectors;
    for (const WaveTrace& trace : recordedTraces(sim, run.traces)) {
        const Element* e = sim.findElementById(trace.elementId);
        const std::optional<std::string> expression = quantity(*e, trace.quantity);
        if (!expression) continue;
        std::string vector = columnVectorName(trace.name);
        for (int n = 2; !vectors.insert(vector).second; ++n)
            vector = columnVectorName(trace.name) + "_" + std::to_string(n);
        result.columns.push_back(
            {trace.name + " [" + quantityUnit(trace.quantity) + "]", "v(" + vector + ")"});
        columnExpressions.push_back(*expression);
    }
}

void NetlistWriter::writeSenses() {
    if (senses.empty()) return;
    line("* 0 V sources in the leads whose currents the columns read");
    for (const auto& [pin, sense] : senses)
        line("Vsense_" + sense + ' ' + outerNode(*pin.first, pin.second) + " sense_" + sense + " 0");
}

// Each column as the voltage of a node of its own, so that SPICE saves it under its name.
void NetlistWriter::writeColumns() {
    if (result.columns.empty()) return;
    line("* The recorded quantities, with the simulator's signs");
    for (std::size_t k = 0; k < result.columns.size(); ++k) {
        const SpiceColumn& column = result.columns[k];
        const std::string node = column.vector.substr(2, column.vector.size() - 3);
        line("* " + commentText(column.name));
        line("B" + node + ' ' + node + " 0 V = " + columnExpressions[k]);
    }
}

void NetlistWriter::omit(const Element& e, const char* why) {
    comment(e, std::string("left out, ") + why);
    result.omitted.push_back(e.displayName());
}

void NetlistWriter::resistor(const Element& e, const std::string& suffix, int a, int b, double ohms) {
    line(uniqueName('R', e, suffix) + ' ' + node(e, a) + ' ' + node(e, b) + ' ' + number(ohms));
}

// A source whose internal resistance (a real battery or ammeter) sits between the source and
// its plus terminal on a node of its own.
void NetlistWriter::voltageSource(const Element& e, const std::string& name, const std::string& plus,
                                  const std::string& minus, const std::string& value, double seriesOhms) {
    if (seriesOhms <= 0) {
        line(name + ' ' + plus + ' ' + minus + ' ' + value);
        return;
    }
    const std::string inner = name + "_inner";
    line(name + ' ' + inner + ' ' + minus + ' ' + value);
    line(uniqueName('R', e, "_internal") + ' ' + plus + ' ' + inner + ' ' + number(seriesOhms));
}

void NetlistWriter::writeElement(Element& e) {
    switch (e.kind) {
    case KindWire:
    case KindGround:
    case KindText:
        return;
    case KindResistor:
        resistor(e, "", 0, 1, static_cast<Resistor&>(e).resistance());
        return;
    case KindPot: {
        const auto& pot = static_cast<Pot&>(e);
        resistor(e, "_a", 0, 2, pot.resistanceA());
        resistor(e, "_b", 2, 1, pot.resistanceB());
        return;
    }
    case KindLamp:
        comment(e, "at its rated (hot) resistance");
        resistor(e, "", 0, 1, static_cast<Lamp&>(e).resistance());
        return;
    case KindSwitch:
    case KindPushButton: {
        const bool closed =
            e.kind == KindSwitch ? static_cast<Switch&>(e).isOn() : static_cast<PushButton&>(e).isClosed();
        if (closed)
            resistor(e, "", 0, 1, closedContactResistance);
        else
            comment(e, "open, no connection");
        return;
    }
    case KindSPDT:
        resistor(e, "", 0, static_cast<SPDT&>(e).selectedPin(), closedContactResistance);
        return;
    case KindFuse: {
        const auto& fuse = static_cast<Fuse&>(e);
        if (fuse.blown)
            comment(e, "blown, no connection");
        else
            resistor(e, "", 0, 1, fuse.resistance());
        return;
    }
    case KindCapacitor:
        line(uniqueName('C', e) + ' ' + node(e, 0) + ' ' + node(e, 1) + ' ' +
             number(static_cast<Capacitor&>(e).capacitance()) + " IC=0");
        return;
    case KindInductor:
        writeCoil(e, "", 0, 1, static_cast<Inductor&>(e).inductance());
        return;
    case KindTransformer:
        writeTransformer(static_cast<Transformer&>(e));
        return;
    case KindRail:
        line(uniqueName('V', e) + ' ' + node(e, 0) + " 0 DC " + number(e.props[0].value) + acDrive(e));
        return;
    case KindDC:
    case KindBattery: {
        const auto& source = static_cast<DCSource&>(e);
        const double ri = source.isBattery() && sim.realMeasurement ? std::max(e.props[1].value, 0.0) : 0;
        voltageSource(e, uniqueName('V', e), node(e, 1), node(e, 0),
                      "DC " + number(e.props[0].value) + acDrive(e), ri);
        return;
    }
    case KindAC:
    case KindSquare:
        writeSource(static_cast<ACSource&>(e));
        return;
    case KindCurrentSource:
        line(uniqueName('I', e) + ' ' + node(e, 0) + ' ' + node(e, 1) + " DC " + number(e.props[0].value) +
             acDrive(e));
        return;
    case KindDiode:
    case KindLED:
    case KindZener:
        writeDiode(static_cast<Diode&>(e));
        return;
    case KindNPN:
    case KindPNP:
    case KindNMOS:
    case KindPMOS:
        writeTransistor(e);
        return;
    case KindOpAmp: {
        const OpAmp::Characteristic c = static_cast<OpAmp&>(e).characteristic();
        comment(e, "behavioural, output = mid + half * tanh(A * (in+ - in-) / half)");
        line(uniqueName('B', e) + ' ' + node(e, 2) + " 0 V = " + number(c.mid) + " + " + number(c.half) +
             " * tanh(" + number(c.gain / c.half) + " * (" + voltage(e, 1) + " - " + voltage(e, 0) + "))");
        result.behavioural.push_back(e.displayName());
        return;
    }
    case KindTimer555:
        omit(e, "its latch has no plain SPICE form");
        return;
    case KindDFF:
    case KindJKFF:
        omit(e, "a flip-flop's memory has no plain SPICE form");
        return;
    case KindLogicIn:
    case KindClock:
    case KindAND:
    case KindOR:
    case KindNOT:
    case KindNAND:
    case KindNOR:
    case KindXOR:
        writeLogic(static_cast<LogicBase&>(e));
        return;
    case KindLogicOut:
        comment(e, "indicator, no electrical effect");
        return;
    case KindVoltmeter:
    case KindAmmeter:
        writeMeter(static_cast<Meter&>(e));
        return;
    case KindProbe:
        return;
    default:
        omit(e, "unknown kind");
        return;
    }
}

// Sine as SIN; square, triangle and sawtooth as PULSE, whose delay is negative when the phase
// puts time 0 part-way into a period. Every edge starts where the period's fraction reaches it:
// the simulator shows the level before an edge at the edge's instant and takes the jump there.
void NetlistWriter::writeSource(const ACSource& source) {
    const double wave = std::trunc(source.props[0].value), amplitude = source.props[1].value;
    const double frequency = source.props[2].value, offset = source.props[3].value,
                 phase = source.props[4].value;
    const std::string name = uniqueName('V', source);
    const std::string terminals = name + ' ' + node(source, 1) + ' ' + node(source, 0) + ' ';
    if (run.ac) { // at its offset, as our operating point takes it
        line(terminals + "DC " + number(offset) + acDrive(source));
        return;
    }
    if (wave != 1 && wave != 2 && wave != 3) {
        line(terminals + "SIN(" + number(offset) + ' ' + number(amplitude) + ' ' + number(frequency) +
             " 0 0 " + number(phase) + ')');
        return;
    }
    const double period = 1 / frequency;
    const double startCycles = phase / 360 - std::floor(phase / 360);
    const double low = offset - amplitude, high = offset + amplitude;
    const double edge = edgeTime(period);
    // SPICE reads a width of 0 as none given and holds the pulse to the end of the run.
    const double shortest = period * 1e-9;
    double delay = -startCycles * period, rise = edge, fall = edge, width = shortest;
    if (wave == 1) {
        const double duty = std::clamp(source.props[5].value, 0.0, 100.0) / 100;
        if (duty <= 0 || duty >= 1) {
            line(terminals + "DC " + number(duty >= 1 ? high : low));
            return;
        }
        width = std::max(duty * period - edge, shortest);
    } else if (wave == 2) {
        rise = fall = (period - width) / 2;
    } else {
        // The ramp begins once the fall at the start of its period is over.
        delay += edge;
        rise = period - edge - width;
    }
    line(terminals + "PULSE(" + number(low) + ' ' + number(high) + ' ' + number(delay) + ' ' + number(rise) +
         ' ' + number(fall) + ' ' + number(width) + ' ' + number(period) + ')');
}

void NetlistWriter::writeDiode(const Diode& diode) {
    if (diode.isBurnt()) {
        comment(diode, "burnt, no connection");
        return;
    }
    const std::string name = uniqueName('D', diode);
    std::string model = "d_" + name;
    if (diode.kind == KindLED) {
        const int colour = clampedIndex(diode.props[0].value, 0, 5);
        model = std::string("led_") + ledColourNames[colour] + "_" + name;
    }
    line(name + ' ' + node(diode, 0) + ' ' + node(diode, 1) + ' ' + model);
    std::string parameters = "IS=" + number(diode.is) + " N=" + number(diode.nvt / thermalVoltage);
    // The breakdown current is the knee current times e^(overdrive / Vt), as ours.
    if (diode.vz > 0) parameters += " BV=" + number(diode.vz) + " IBV=" + number(breakdownCurrent) + " NBV=1";
    models += ".model " + model + " D(" + parameters + ")\n";
}

// Ebers–Moll is Gummel–Poon without its second-order effects; level 1 with W = L has KP = K.
// The MOSFET's bulk is its source and its junctions carry no current, as ours; the resistor
// is the drain-source conductance our model keeps even in cut-off.
void NetlistWriter::writeTransistor(const Element& e) {
    const bool bipolar = e.kind == KindNPN || e.kind == KindPNP;
    const std::string name = uniqueName(bipolar ? 'Q' : 'M', e);
    const std::string model = "q_" + name;
    if (bipolar) {
        const auto& bjt = static_cast<const BJT&>(e);
        line(name + ' ' + node(e, 1) + ' ' + node(e, 0) + ' ' + node(e, 2) + ' ' + model);
        models += ".model " + model + (bjt.isPnp() ? " PNP(" : " NPN(") + "IS=" + number(bjt.is) +
                  " BF=" + number(bjt.forwardGain()) + " BR=" + number(bjt.reverseGain()) + ")\n";
        return;
    }
    const auto& mos = static_cast<const MOSFET&>(e);
    const bool pChannel = mos.isPChannel();
    const double vth = mos.thresholdVoltage();
    line(name + ' ' + node(e, 1) + ' ' + node(e, 0) + ' ' + node(e, 2) + ' ' + node(e, 2) + ' ' + model +
         " W=10u L=10u");
    // Outside the senses of drain and source: our drain current leaves this conductance out.
    line(uniqueName('R', e, "_ds") + ' ' + outerNode(e, 1) + ' ' + outerNode(e, 2) + ' ' +
         number(1 / drainSourceConductance));
    models += ".model " + model + (pChannel ? " PMOS(" : " NMOS(") +
              "LEVEL=1 KP=" + number(mos.transconductance()) + " VTO=" + number(pChannel ? -vth : vth) +
              " LAMBDA=" + number(mos.channelModulation()) + " IS=0)\n";
}

// Two coupled coils, the dots on the first terminal of each.
void NetlistWriter::writeTransformer(const Transformer& transformer) {
    const Transformer::Coils coils = transformer.coils();
    const std::string primary = writeCoil(transformer, "_primary", 0, 1, coils.l1);
    const std::string secondary = writeCoil(transformer, "_secondary", 2, 3, coils.l2);
    line(uniqueName('K', transformer) + ' ' + primary + ' ' + secondary + ' ' + number(coils.k));
}

// Every output drives its internal node with an ideal source 25 Ω behind the pin. Inputs,
// clocks and gates (whose outputs follow their inputs) are written so; the threshold is half the
// logic-1 voltage.
void NetlistWriter::writeLogic(const LogicBase& logic) {
    const int output = logic.inputCount, internal = logic.pinCount();
    const double vh = logic.logicHighVoltage();
    std::string source;
    if (logic.kind == KindLogicIn) {
        source = uniqueName('V', logic) + ' ' + node(logic, internal) + " 0 DC " +
                 number(logic.props[0].value > 0.5 ? vh : 0) + acDrive(logic);
    } else if (logic.kind == KindClock && run.ac) {
        // A clock in an .ac analysis stays at the level it shows, as our operating point takes it.
        source = uniqueName('V', logic) + ' ' + node(logic, internal) + " 0 DC " +
                 number(logic.outputs[0] ? vh : 0) + acDrive(logic);
    } else if (logic.kind == KindClock) {
        source = clockSource(static_cast<const LogicIn&>(logic),
                             uniqueName('V', logic) + ' ' + node(logic, internal) + " 0 ");
    } else {
        const auto level = [&](int pin) { return "u(" + voltage(logic, pin) + " - " + number(vh / 2) + ")"; };
        std::string product, sum, lowProduct;
        for (int pin = 0; pin < logic.inputCount; ++pin) {
            const std::string separator = pin == 0 ? "" : " * ";
            product += separator + level(pin);
            lowProduct += separator + "(1 - " + level(pin) + ")";
            sum += (pin == 0 ? "" : " + ") + level(pin);
        }
        std::string high;
        switch (logic.kind) {
        case KindAND:
            high = product;
            break;
        case KindNAND:
            high = "1 - " + product;
            break;
        case KindOR:
            high = "1 - " + lowProduct;
            break;
        case KindNOR:
        case KindNOT:
            high = lowProduct;
            break;
        default:
            high = "(" + sum + ") - 2 * floor((" + sum + ") / 2)";
            break; // odd parity
        }
        comment(logic, "behavioural gate, output high when the inputs above half the logic 1 make it so, one "
                       "step later: the simulator evaluates gates once per step");
        // The function now, delayed by a step on a matched line that starts at the level a
        // reset gives (all inputs low), then buffered onto the output's internal node.
        const std::string name = uniqueName('B', logic), now = name + "_now", then = name + "_then";
        const double start = resetLevel(logic) ? vh : 0;
        line(name + "_function " + now + " 0 V = " + number(vh) + " * (" + high + ")");
        line("T" + name + ' ' + now + " 0 " + then + " 0 Z0=1 TD=" + number(run.step) +
             " IC=" + number(start) + ',' + number(start) + ',' + number(start) + ',' + number(-start));
        line("R" + name + "_line " + then + " 0 1");
        source = name + ' ' + node(logic, internal) + " 0 V = v(" + then + ")";
        result.behavioural.push_back(logic.displayName());
    }
    line(source);
    resistor(logic, "_out", internal, output, 1 / logicOutputConductance);
}

// A coil; in an .ac analysis behind the tiny resistance our operating point gives it, on a node
// of its own, so that a source straight across it still has an operating point.
std::string NetlistWriter::writeCoil(const Element& e, const std::string& suffix, int a, int b,
                                     double henry) {
    const std::string name = uniqueName('L', e, suffix);
    if (!run.ac) {
        line(name + ' ' + node(e, a) + ' ' + node(e, b) + ' ' + number(henry) + " IC=0");
        return name;
    }
    const std::string inner = name + "_dc";
    line(name + ' ' + node(e, a) + ' ' + inner + ' ' + number(henry));
    line(uniqueName('R', e, suffix + "_dc") + ' ' + inner + ' ' + node(e, b) + ' ' +
         number(coilResistanceAtDc));
    return name;
}

// The simulator's clock: high from the start, changing level at the step ends where it samples a
// new level (clockEdges). Where those are the half periods, a periodic pulse; otherwise the edges
// of the run one by one.
std::string NetlistWriter::clockSource(const LogicIn& clock, const std::string& terminals) const {
    const double vh = clock.logicHighVoltage(), period = 1 / clock.clockFrequency(), edge = edgeTime(period);
    const std::vector<double> edges = clockEdges(clock, run.step, run.span);
    const double tolerance = edgeToleranceFraction * run.step;
    bool onHalfPeriods = true;
    for (std::size_t k = 0; k < edges.size(); ++k)
        onHalfPeriods = onHalfPeriods && std::fabs(edges[k] - double(k + 1) * period / 2) <= tolerance;
    if (onHalfPeriods || edges.size() >= mostClockEdges)
        return terminals + "PULSE(" + number(vh) + " 0 " + number(period / 2) + ' ' + number(edge) + ' ' +
               number(edge) + ' ' + number(period / 2 - edge) + ' ' + number(period) + ')';
    std::string points = "PWL(0 " + number(vh);
    bool high = true;
    for (const double t : edges) {
        points += "\n+ " + number(t) + ' ' + number(high ? vh : 0) + ' ' + number(t + edge) + ' ' +
                  number(high ? 0 : vh);
        high = !high;
    }
    return terminals + points + ')';
}

void NetlistWriter::writeMeter(const Meter& meter) {
    const double internal = sim.realMeasurement ? std::max(meter.props[1].value, 0.0) : 0;
    if (meter.isAmmeter()) {
        voltageSource(meter, uniqueName('V', meter), node(meter, 0), node(meter, 1), "DC 0", internal);
        return;
    }
    if (internal > 0)
        resistor(meter, "", 0, 1, internal);
    else
        comment(meter, "measures " + voltage(meter, 0) + " - " + voltage(meter, 1));
}

SpiceNetlist NetlistWriter::write(const std::string& title) {
    if (sim.needsRebuild) sim.build();
    nameNodes();
    planColumns();
    for (const ElementPtr& e : sim.circuit.elements)
        writeElement(*e);
    writeSenses();
    writeColumns();

    std::string& text = result.text;
    // SPICE takes the first line as the title whatever it holds; it stays one comment line.
    text = "* " + commentText(title) + "\n";
    text += "* Exported by Kestrovale " KESTROVALE_VERSION
            ". Node numbers are the simulator's own, 0 is ground.\n";
    text += devices;
    text += "* The solver's leak from every node to ground\n";
    for (int n = 1; n < sim.nodeCount; ++n)
        text += "Rleak_" + std::to_string(n) + ' ' + result.nodeNames[std::size_t(n)] + " 0 " +
                number(1 / floatingNodeConductance) + '\n';
    text += models;
    if (!result.columns.empty()) {
        text += ".save";
        for (const SpiceColumn& column : result.columns)
            text += ' ' + column.vector;
        text += '\n';
    }
    // Tolerances as tight as ours, which also check every device's own equation: with SPICE's
    // default of 1e-3 a switching transistor's iterate stands tens of percent off, and even
    // 1e-4 lets an op-amp's output run past its rail while it flips; a junction's small-signal
    // slope follows its operating-point current.
    text += ".options reltol=1e-6 vntol=1e-6\n";
    if (run.ac) {
        const ResponseSweep& sweep = run.ac->sweep;
        text += ".ac dec " + std::to_string(sweep.pointsPerDecade) + ' ' + number(sweep.from) + ' ' +
                number(sweep.to) + '\n';
    } else {
        // Steps no longer than ours, from rest (every capacitor and coil empty at time 0).
        text += ".tran " + number(run.step) + ' ' + number(run.span) + " 0 " + number(run.step) + " uic\n";
    }
    text += ".end\n";
    return std::move(result);
}

} // namespace

std::string spiceElementName(char letter, const Element& element) {
    const std::string label = sanitized(element.label);
    if (label.empty()) return std::string(1, letter) + "_" + std::to_string(element.id);
    const bool startsRight = std::toupper(static_cast<unsigned char>(label[0])) == letter && label.size() > 1;
    return startsRight ? label : std::string(1, letter) + label;
}

SpiceNetlist spiceNetlist(Sim& sim, const SpiceRun& run, const std::string& title) {
    return NetlistWriter(sim, run).write(title);
}

} // namespace kestrovale
