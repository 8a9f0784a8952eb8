#include "io/spice_netlist.h"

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
    std::set<std::string> saves;
    std::set<std::string> usedNames;
    // The SPICE name each element got, for the current vectors of the traces.
    std::vector<std::pair<const Element*, std::string>> deviceNames;

    void nameNodes();
    const std::string& node(const Element& e, int index) const { return result.nodeNames[e.nodes[index]]; }
    std::string voltage(const Element& e, int index) const { return "v(" + node(e, index) + ")"; }
    std::string uniqueName(char letter, const Element& e, const std::string& suffix = "");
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
    void writeMeter(const Meter& meter);
    void saveTrace(const Element& e, int quantity);
};

std::string NetlistWriter::uniqueName(char letter, const Element& e, const std::string& suffix) {
    std::string name = spiceElementName(letter, e) + suffix;
    if (!usedNames.insert(name).second) {
        const std::string withId = name + "_" + std::to_string(e.id);
        name = withId;
        for (int n = 2; !usedNames.insert(name).second; ++n)
            name = withId + "_" + std::to_string(n);
    }
    if (suffix.empty()) deviceNames.emplace_back(&e, name);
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
        line(uniqueName('L', e) + ' ' + node(e, 0) + ' ' + node(e, 1) + ' ' +
             number(static_cast<Inductor&>(e).inductance()) + " IC=0");
        return;
    case KindTransformer:
        writeTransformer(static_cast<Transformer&>(e));
        return;
    case KindRail:
        line(uniqueName('V', e) + ' ' + node(e, 0) + " 0 DC " + number(e.props[0].value));
        return;
    case KindDC:
    case KindBattery: {
        const auto& source = static_cast<DCSource&>(e);
        const double ri = source.isBattery() && sim.realMeasurement ? std::max(e.props[1].value, 0.0) : 0;
        voltageSource(e, uniqueName('V', e), node(e, 1), node(e, 0), "DC " + number(e.props[0].value), ri);
        return;
    }
    case KindAC:
    case KindSquare:
        writeSource(static_cast<ACSource&>(e));
        return;
    case KindCurrentSource:
        line(uniqueName('I', e) + ' ' + node(e, 0) + ' ' + node(e, 1) + " DC " + number(e.props[0].value));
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
        if (e.nodes[0] != 0) saves.insert(voltage(e, 0));
        return;
    default:
        omit(e, "unknown kind");
        return;
    }
}

// Sine as SIN; square, triangle and sawtooth as PULSE, whose delay is negative when the phase
// puts time 0 part-way into a period.
void NetlistWriter::writeSource(const ACSource& source) {
    const double wave = std::trunc(source.props[0].value), amplitude = source.props[1].value;
    const double frequency = source.props[2].value, offset = source.props[3].value,
                 phase = source.props[4].value;
    const std::string name = uniqueName('V', source);
    const std::string terminals = name + ' ' + node(source, 1) + ' ' + node(source, 0) + ' ';
    if (wave != 1 && wave != 2 && wave != 3) {
        line(terminals + "SIN(" + number(offset) + ' ' + number(amplitude) + ' ' + number(frequency) +
             " 0 0 " + number(phase) + ')');
        return;
    }
    const double period = 1 / frequency;
    const double startCycles = phase / 360 - std::floor(phase / 360);
    const double delay = -startCycles * period;
    const double low = offset - amplitude, high = offset + amplitude;
    const double edge = edgeTime(period);
    double rise = edge, fall = edge, width = 0;
    if (wave == 1) {
        const double duty = std::clamp(source.props[5].value, 0.0, 100.0) / 100;
        if (duty <= 0 || duty >= 1) {
            line(terminals + "DC " + number(duty >= 1 ? high : low));
            return;
        }
        width = std::max(duty * period - edge, 0.0);
    } else if (wave == 2) {
        rise = fall = period / 2;
    } else {
        rise = period - edge;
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
    resistor(e, "_ds", 1, 2, 1 / drainSourceConductance);
    models += ".model " + model + (pChannel ? " PMOS(" : " NMOS(") +
              "LEVEL=1 KP=" + number(mos.transconductance()) + " VTO=" + number(pChannel ? -vth : vth) +
              " LAMBDA=" + number(mos.channelModulation()) + " IS=0)\n";
}

// Two coupled coils, the dots on the first terminal of each.
void NetlistWriter::writeTransformer(const Transformer& transformer) {
    const Transformer::Coils coils = transformer.coils();
    const std::string primary = uniqueName('L', transformer, "_primary");
    const std::string secondary = uniqueName('L', transformer, "_secondary");
    line(primary + ' ' + node(transformer, 0) + ' ' + node(transformer, 1) + ' ' + number(coils.l1) +
         " IC=0");
    line(secondary + ' ' + node(transformer, 2) + ' ' + node(transformer, 3) + ' ' + number(coils.l2) +
         " IC=0");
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
                 number(logic.props[0].value > 0.5 ? vh : 0);
    } else if (logic.kind == KindClock) {
        const double period = 1 / std::max(1e-9, logic.props[0].value);
        const double edge = edgeTime(period);
        source = uniqueName('V', logic) + ' ' + node(logic, internal) + " 0 PULSE(0 " + number(vh) + " 0 " +
                 number(edge) + ' ' + number(edge) + ' ' + number(period / 2 - edge) + ' ' + number(period) +
                 ')';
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
        comment(logic, "behavioural gate, output high when the inputs above half the logic 1 make it so");
        source = uniqueName('B', logic) + ' ' + node(logic, internal) + " 0 V = " + number(vh) + " * (" +
                 high + ")";
        result.behavioural.push_back(logic.displayName());
    }
    line(source);
    resistor(logic, "_out", internal, output, 1 / logicOutputConductance);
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

// A voltage is saved as the voltages of the element's pins, a current as the current SPICE keeps
// for the device (where it keeps one), a power as both.
void NetlistWriter::saveTrace(const Element& e, int quantity) {
    if (quantity != QuantityCurrent)
        for (std::size_t pin = 0; pin < std::size_t(e.pinCount()) && pin < e.nodes.size(); ++pin)
            if (e.nodes[pin] != 0) saves.insert("v(" + result.nodeNames[std::size_t(e.nodes[pin])] + ")");
    if (quantity == QuantityVoltage) return;
    const auto found =
        std::ranges::find_if(deviceNames, [&](const auto& entry) { return entry.first == &e; });
    if (found == deviceNames.end()) return;
    const std::string& name = found->second;
    switch (name[0]) {
    case 'V':
    case 'B':
        saves.insert("i(" + name + ")");
        break;
    case 'R':
    case 'C':
    case 'L':
        saves.insert("@" + name + "[i]");
        break;
    case 'D':
    case 'M':
        saves.insert("@" + name + "[id]");
        break;
    case 'Q':
        saves.insert("@" + name + "[ic]");
        break;
    default:
        break;
    }
}

SpiceNetlist NetlistWriter::write(const std::string& title) {
    if (sim.needsRebuild) sim.build();
    nameNodes();
    for (const ElementPtr& e : sim.circuit.elements)
        writeElement(*e);

    for (const ElementPtr& e : sim.circuit.elements) {
        if (e->kind == KindVoltmeter) saveTrace(*e, QuantityVoltage);
        if (e->kind == KindAmmeter) saveTrace(*e, QuantityCurrent);
    }
    for (const ScopeRequest& trace : run.traces)
        if (const Element* e = sim.findElementById(trace.elementId)) saveTrace(*e, trace.quantity);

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
    if (!saves.empty()) {
        text += ".save";
        for (const std::string& s : saves)
            text += ' ' + s;
        text += '\n';
    }
    // Fixed steps as ours, from rest (every capacitor and coil empty at time 0).
    text += ".tran " + number(run.step) + ' ' + number(run.span) + " 0 " + number(run.step) + " uic\n";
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
