#pragma once
// The simulator: modified nodal analysis over the circuit's elements.
//
// How to use:
//   Sim sim;
//   sim.circuit = ...;            // the elements, in document order
//   sim.dt = 1e-5;                // any change of dt: set needsRestamp
//   while (sim.step()) { ... }    // step() builds first when needsRebuild is set
//   sim.computeWireCurrents();    // once per frame: wires' and grounds' voltages, wires' currents
// An edit of the circuit sets needsRebuild; a change of element state that alters the static
// matrix (a switch toggled, a fuse blown) sets needsRestamp. A failed step leaves `error` set
// (Slovak, shown through tr) and refuses further steps until build() or reset().
//
// How a model stamps: each element gets three calls per step and writes only through the
// helpers below (stampConductance, stampVoltageSource, addMatrix, addRhs, ...).
//   stampStatic  - matrix entries that depend on parameters and dt only; kept between steps
//   stampStep    - right-hand side of this step (source values at time + dt, histories)
//   stampNewton  - linearisation around the current iterate x (non-linear elements only)
// The helpers write through matrixTarget / rhsTarget, which step() points at the stage's own
// storage, so a model may run the same stamping code in any stage and only that stage's part
// lands. A non-linear element then confirms in acceptsSolution that the new iterate satisfies
// its own equation, judged from what its stamp computed. Afterwards updateState reads the
// accepted solution (pinVoltages, nodeVoltage, branchCurrent) and keeps whatever history the
// model needs.
//
// A step may be taken in parts: as backward-Euler halves after anything made the circuit jump (a
// restamp, a source edge), and in halves again when Newton does not converge even after settling
// (see docs/engine.md). Models therefore integrate over stepLength, not dt, and take source
// values at time + stepLength.

#include "model/circuit.h"
#include "model/geometry.h"
#include "sim/nonlinear_block.h"
#include "sim/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kestrovale {

class Wire;

// The conductance from every node to ground that keeps a node nothing else ties down (a lone
// capacitor terminal, an open switch) solvable.
constexpr double floatingNodeConductance = 1e-10;

// How capacitors and inductors are integrated over the step being computed.
enum class Integration { Trapezoidal, BackwardEuler };

// One distinct terminal point, for the canvas.
struct Junction {
    IntPoint point;
    int pinsHere = 0; // element pins at the point, wire ends and ground pins included
    int node = 0;
    bool grounded = false;
};

// A pin of an element other than a wire or ground.
struct ElementPin {
    Element* element = nullptr;
    int pin = 0;
};

class Sim {
public:
    Circuit circuit;
    double time = 0;
    double dt = 5e-6;
    int nodeCount = 0; // including ground, node 0
    int branchCount = 0;
    int size = 0; // nodeCount - 1 + branchCount
    bool needsRebuild = true;
    bool needsRestamp = true;
    bool luValid = false;
    bool hasNonlinear = false;
    // Newton flag: elements clear it when they limit their operating-point change. While
    // updateState runs it tells whether the solution being accepted converged; state decisions
    // (an LED burning out, a fuse blowing) are never taken on one that did not.
    bool converged = true;
    std::string error; // Slovak; empty while the simulation may run
    // A step has been accepted since the last build or reset, so the elements' voltages and
    // currents are a solution rather than zeros waiting for one.
    bool solved = false;
    // Steps that ended at the Newton iteration limit even in the smallest parts, since reset.
    int nonConvergedSteps = 0;
    // The part of dt being computed: dt itself, or a half (quarter, …) while a step is split.
    double stepLength = 0;
    Integration integration = Integration::Trapezoidal;
    // Set by an element whose source value jumps at the start of, or within, the part about to be
    // computed (a logic output that switched, a square wave's edge): that part and the next are
    // taken by backward Euler, which does not ring after a jump.
    bool sourceEdge = false;
    // Application setting "Real measurement": batteries and meters get their internal
    // resistance. Whoever changes it sets needsRestamp.
    bool realMeasurement = false;
    // LU factorisations since construction; linear circuits factorise once per static matrix.
    long factorizationCount = 0;
    // Newton iterations since construction, settling included; the benchmark reads it.
    long newtonIterationCount = 0;

    std::vector<double> staticMatrix;
    std::vector<double> workMatrix;
    std::vector<double> workRhs;
    std::vector<double> stepRhs;
    std::vector<double> x;
    std::vector<double> acceptedNodeVoltages; // per node, ground first: x's node part after acceptPart
    std::vector<double> xNew;
    std::vector<int> pivots;
    double* matrixTarget = nullptr;
    double* rhsTarget = nullptr;

    // Systems above this many unknowns are held and factorised sparse: a dense matrix of a
    // circuit with thousands of nodes would not fit in memory, and from about this size on the
    // sparse solver is also the faster one. `build` chooses.
    int denseLimit = 40;
    bool sparse = false;
    SparseLu sparseSystem;
    bool sparseStamping = false; // addMatrix goes to sparseSystem's current stage
    std::vector<Element*> nonlinearElements;
    // Every element but wires and grounds, which stamp nothing and keep no state.
    std::vector<Element*> workingElements;
    // Set by Element's empty stampStep (see findStepElements).
    bool defaultStepStampReached = false;

    std::vector<Junction> junctions;
    std::vector<IntPoint> points;
    std::vector<int> wireTreeOrder;
    std::vector<int> wireTreeParent;
    std::vector<Wire*> wireTreeWire;
    std::vector<std::vector<ElementPin>> pointElementPins;
    std::vector<double> pointCurrents;

    void build();
    bool step();
    void reset();
    // Hands wires and grounds their pin voltages and finds the wires' currents, for the drawing:
    // they are left out of every step. Whoever reads a wire's voltage after each step (the
    // oscilloscope, the Waveforms recording) hands that element its voltages first
    // (handPinVoltages).
    void computeWireCurrents();
    Element* findElementById(int id) const { return circuit.findById(id); }

    // The direct-current operating point of the circuit as it stands, for the frequency
    // response: capacitors open, coils a tiny resistance, every source at its direct value,
    // switches, fuses and logic outputs as they are (Element::stampOperatingPoint), solved by the
    // Newton iteration and settling of a step. The simulation is left as it was: its solution,
    // its limiting memory, and its own matrix from the next step on.
    struct OperatingPoint {
        enum class Outcome { Converged, NotConverged, Singular, NotFinite } outcome = Outcome::Converged;
        std::vector<double> x; // the unknowns, as `x` holds them
    };
    OperatingPoint solveOperatingPoint();

    void stampVoltageSource(int plus, int minus, int branch);
    void stampTransconductance(int a, int b, int c, int d, double g);
    // Inline: every stamp of every step goes through these.
    void stampConductance(int a, int b, double g) {
        addMatrix(a, a, g);
        addMatrix(b, b, g);
        addMatrix(a, b, -g);
        addMatrix(b, a, -g);
    }
    void addMatrix(int u, int v, double value) {
        if (u == 0 || v == 0) return;
        if (matrixTarget)
            matrixTarget[std::size_t(u - 1) * size + (v - 1)] += value;
        else if (sparseStamping)
            sparseSystem.add(u - 1, v - 1, value);
        else if (blockStamping)
            addBlock(u - 1, v - 1, value);
    }
    void addRhs(int u, double value) {
        if (rhsTarget && u != 0) rhsTarget[u - 1] += value;
    }
    double nodeVoltage(int n) const { return n == 0 ? 0 : x[n - 1]; }
    // Hands an element its pin voltages from the accepted solution; `Pins`, where not 0, is the
    // pin count of every element of its class.
    template <std::size_t Pins = 0>
    void handPinVoltages(Element& e) const {
        const int* node = e.nodes.data();
        double* voltage = e.pinVoltages.data();
        const std::size_t count = Pins > 0 ? Pins : e.pinVoltages.size();
        for (std::size_t i = 0; i < count; ++i) voltage[i] = acceptedNodeVoltages[std::size_t(node[i])];
    }
    double branchCurrent(int b) const { return x[nodeCount - 1 + b]; }
    int branchUnknown(int b) const { return nodeCount + b; }
    // The time over which capacitors and inductors form their companion conductances: half the
    // part for the trapezoidal rule, all of it for backward Euler. So the two backward-Euler
    // halves of a step use the very matrix of the trapezoidal step.
    double companionStep() const { return integration == Integration::Trapezoidal ? stepLength / 2 : stepLength; }

private:
    enum class Outcome { Converged, NotConverged, Singular };

    // A run of elements that one walk takes through a stage (see Element::stepWalk).
    struct Run {
        Element::Walk walk;
        std::size_t first, last;
    };
    std::vector<Element*> updateOrder; // the working elements, grouped by class
    std::vector<Run> updateRuns;
    std::vector<Run> stepRuns; // over stepElements
    // The dense Newton path through the non-linear block (see nonlinear_block.h).
    struct OutsideStamp {
        int row, column;
        double value;
    };
    NonlinearBlock nonlinearBlock;
    std::vector<bool> blockUnknowns;         // the unknowns the non-linear stamps touch
    std::vector<OutsideStamp> outsideStamps; // this iteration's stamps that missed the block
    bool blockStamping = false;
    bool blockPrepared = false; // for the present static matrix
    bool blockUsable = false;
    bool blockRhsEliminated = false; // for the part being solved
    std::vector<double> partStart;  // x before the part being computed, for a retry
    std::vector<double> settleAnchor, settleVelocity; // settle(): last pseudo-time point, its rate
    double staticCompanionStep = 0; // companionStep() of the last static assembly
    int dampedPartsLeft = 0;        // backward-Euler parts still due after a jump
    bool retriesLeft = true;        // cleared for the rest of a step once its smallest part failed
    bool stepConverged = true;
    std::vector<Element*> stepElements; // the working elements with a step stamp of their own
    bool stepElementsFound = false;     // since the last build

    bool advance(double length, Integration method, int splits);
    bool advanceInHalves(double length, int splits);
    void stampStepRhs();
    void findStepElements();
    void stampStaticMatrix();
    // Zeroes the static matrix and points the stamps at it.
    void beginStaticMatrix();
    // The operating point's matrix and right-hand side, in the static stage's storage.
    void stampOperatingPointSystem();
    void addFloatingNodeConductance();
    // Starts a Newton iteration's matrix from the static part and points the stamps at it.
    void beginWorkMatrix();
    void seedLimiting();
    void restorePartStart();
    bool solveLinear();
    Outcome solveNewton(int iterations, double damping);
    void addPseudoCapacitance(double damping);
    Outcome settle();
    double settleError(double tau) const;
    bool iteratesAgree() const;
    bool elementsAccept() const;
    Outcome solvePart(bool maySettle);
    // Checks the solution, hands it to the elements and moves time on; false when it is not finite.
    bool acceptPart(bool solutionConverged);
    bool luFactor();
    bool useBlock();
    void addBlock(int row, int column, double value) {
        if (nonlinearBlock.contains(row) && nonlinearBlock.contains(column))
            nonlinearBlock.add(row, column, value);
        else
            outsideStamps.push_back({row, column, value});
    }
    bool solveIteration(bool inBlock);
    bool solveIterationWhole();
    void groupUpdateRuns();
    void walkRuns(const std::vector<Run>& runs, const std::vector<Element*>& elements);
    void luSolve(std::vector<double>& b);
    bool fail(const char* message);
};

// Newton's test of a non-linear element's current: the value its linearisation predicts at the
// new iterate against the value it was formed from.
inline bool currentsAgree(double predicted, double formedFrom) {
    return std::fabs(predicted - formedFrom) <= 1e-3 * std::max(std::fabs(predicted), std::fabs(formedFrom)) + 1e-12;
}

// The step walk of class T (see Element::stepWalk).
template <class T>
void stepRun(Sim& sim, Element* const* first, Element* const* last) {
    for (; first != last; ++first) static_cast<T&>(**first).stampStep(sim);
}

// The update walk of class T (see Element::updateWalk). Where T's updateState is final, the call
// is direct and inlined; `Pins`, where not 0, is the pin count of every element of class T.
template <class T, std::size_t Pins = 0>
void updateRun(Sim& sim, Element* const* first, Element* const* last) {
    for (; first != last; ++first) {
        T& e = static_cast<T&>(**first);
        sim.handPinVoltages<Pins>(e);
        e.updateState(sim);
    }
}

// The two failure messages, stored in Slovak.
extern const char* const singularMatrixMessage;
extern const char* const infiniteValueMessage;

} // namespace kestrovale
