#pragma once
// The circuit linearised at its operating point, for the frequency response.
//
// Every element says once, in its model family's file next to its Newton stamp, what it is for
// small signals (Element::stampSmallSignal): resistive parts as conductances, capacitors and
// coils as admittances that grow or fall with the angular frequency ω, non-linear devices as
// their Newton tangent at the operating point, independent sources as sources of their small
// signal (1 for the input, 0 for every other). The stamps use the simulator's helper names, so a
// family's stamping code may serve both. Each entry says how it depends on ω, which makes the
// complex admittance matrix at any frequency
//
//     Y(ω) = G + jω·C + Γ / (jω)
//
// from one stamping pass: the sweep assembles it point by point without the elements.

#include <vector>

namespace kestrovale {

class Element;
class Sim;

// How an admittance depends on ω: a conductance (× 1), a capacitance (× jω) or an inverse
// inductance (÷ jω).
enum class Admittance { Conductive, Capacitive, Inductive };

// One entry of G, C or Γ; row and column are unknowns counted from 0.
struct SmallSignalEntry {
    int row = 0;
    int column = 0;
    double value = 0;
    Admittance kind = Admittance::Conductive;
};

struct SmallSignalTerm {
    int unknown = 0; // from 0
    double value = 0;
    Admittance kind = Admittance::Conductive;
};

// A quantity read off the small-signal solution x: the sum of every term's value, scaled by its
// kind at ω, times its unknown, plus a constant (a current source's own current).
struct SmallSignalReading {
    int nodeCount = 0; // as the simulator's, for the branch unknowns
    std::vector<SmallSignalTerm> terms;
    double constant = 0;

    // value × V(node); ground adds nothing.
    void node(int n, double value, Admittance kind = Admittance::Conductive);
    // value × (V(a) − V(b)).
    void difference(int a, int b, double value, Admittance kind = Admittance::Conductive);
    // value × the current of branch b.
    void branch(int b, double value);
};

class SmallSignal {
public:
    // Around `operatingPoint` (the simulator's unknowns, as Sim::x holds them) of the circuit
    // `sim` has built; `input` is the source driven with 1.
    SmallSignal(const Sim& sim, std::vector<double> operatingPoint, const Element* input);

    bool realMeasurement = false; // batteries and meters have their internal resistance

    // The simulator's helpers, on the entries of G, C and Γ; node and branch numbers as there.
    void addMatrix(int u, int v, double value, Admittance kind = Admittance::Conductive) {
        if (u != 0 && v != 0) entries.push_back({u - 1, v - 1, value, kind});
    }
    void stampConductance(int a, int b, double g, Admittance kind = Admittance::Conductive);
    void stampTransconductance(int a, int b, int c, int d, double g,
                               Admittance kind = Admittance::Conductive);
    void stampVoltageSource(int plus, int minus, int branch);
    // The input's drive in the right-hand side.
    void addRhs(int u, double value) {
        if (u != 0 && value != 0) rhs[std::size_t(u - 1)] += value;
    }
    // The small signal of an independent source: 1 for the input, 0 for every other.
    double drive(const Element& source) const { return &source == input ? 1 : 0; }

    int branchUnknown(int b) const { return nodeCount + b; }
    // The operating point.
    double nodeVoltage(int n) const { return n == 0 ? 0 : operatingPoint[std::size_t(n - 1)]; }
    double branchCurrent(int b) const { return operatingPoint[std::size_t(nodeCount - 1 + b)]; }
    // An empty reading of this circuit's solution.
    SmallSignalReading reading() const { return {nodeCount, {}, 0}; }

    int nodeCount = 0;
    int size = 0; // unknowns
    std::vector<SmallSignalEntry> entries;
    std::vector<double> rhs;

private:
    std::vector<double> operatingPoint;
    const Element* input = nullptr;
};

} // namespace kestrovale
