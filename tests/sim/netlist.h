#pragma once
// Circuits written as netlists, for tests where the wiring matters and the drawing does not:
// every named node gets a grid point of its own, two-point parts run straight from node to node,
// and the pins of the other parts are wired to their nodes. Node "0" is ground.

#include "sim/sim.h"

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrovale::test {

struct Parameter {
    const char* key;
    double value;
};

class Netlist {
public:
    Sim sim;

    explicit Netlist(double dt) { sim.dt = dt; }

    // A part of `kind` whose pins, in pin order, sit on the named nodes.
    Element& add(int kind, std::initializer_list<std::string> pinNodes,
                 std::initializer_list<Parameter> parameters = {}) {
        Element& e = sim.circuit.add(createElement(kind));
        for (const Parameter& p : parameters) {
            Property* property = e.prop(p.key);
            if (!property) throw std::logic_error(std::string("no property ") + p.key);
            property->value = p.value;
        }
        e.applyProperties();
        const std::vector<std::string> names(pinNodes);
        if (int(names.size()) != e.pinCount()) throw std::logic_error("wrong number of pin nodes");
        if (e.isTwoPoint()) {
            const IntPoint a = point(names[0]), b = names.size() > 1 ? point(names[1]) : IntPoint{a.x, a.y - 1};
            e.x1 = a.x, e.y1 = a.y, e.x2 = b.x, e.y2 = b.y;
        } else {
            e.x1 = e.x2 = -1000;
            e.y1 = e.y2 = 1000 * int(sim.circuit.elements.size());
            for (int pin = 0; pin < e.pinCount(); ++pin) wire(e.pinPosition(pin), point(names[pin]));
        }
        return e;
    }

    // The voltage of a node in the latest solution.
    double voltage(const std::string& name) const {
        const IntPoint p = nodePoints.at(name);
        for (const Junction& j : sim.junctions)
            if (j.point == p) return sim.nodeVoltage(j.node);
        throw std::logic_error("node not built: " + name);
    }

private:
    std::map<std::string, IntPoint> nodePoints;

    IntPoint point(const std::string& name) {
        const auto [it, added] = nodePoints.try_emplace(name, IntPoint{10 * int(nodePoints.size()), 0});
        if (added && name == "0") {
            Element& ground = sim.circuit.add(createElement(KindGround));
            ground.x1 = ground.x2 = it->second.x;
            ground.y1 = ground.y2 = it->second.y;
        }
        return it->second;
    }

    void wire(IntPoint from, IntPoint to) {
        Element& w = sim.circuit.add(createElement(KindWire));
        w.x1 = from.x, w.y1 = from.y, w.x2 = to.x, w.y2 = to.y;
    }
};

} // namespace kestrovale::test
