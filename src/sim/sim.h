#pragma once
// The simulator: modified nodal analysis over the circuit's elements.
//
// How to use:
//   Sim sim;
//   sim.circuit = ...;            // the elements, in document order
//   sim.dt = 1e-5;                // any change of dt: set needsRestamp
//   while (sim.step()) { ... }    // step() builds first when needsRebuild is set
//   sim.refreshReadings();        // once per frame: what steps leave out (wires, resistors' currents)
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
// model needs; an element whose updateState only works out readings (updatesOnlyReadings) is
// left out of the steps and updated by refreshReadings and refreshTraced instead.
//
// A step may be taken in parts: after anything made the circuit jump (a restamp, a logic output
// that switched, a square wave's edge) by short backward-difference parts that damp the jump, and
// in halves when Newton does not converge even after settling (see docs/engine.md). Models
// therefore integrate over stepLength, not dt, and take source values at time + stepLength. Only
// the elements that keepsHistory (capacitors, coils) follow the parts; every other element's
// updateState runs once per whole step (or, for readings, when shown), from its final solution,
// so parts are invisible to logic, latches, fuses and meters.
//
// A stopped circuit that was edited is shown by solvePresent: solved at the present time, the
// elements' states as they are, without advancing.

#include "model/circuit.h"
#include "model/geometry.h"
#include "sim/nonlinear_block.h"
#include "sim/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace kestrovale {

class Wire;

// The conductance from every node to ground that keeps a node nothing else ties down (a lone
// capacitor terminal, an open switch) solvable.
constexpr double floatingNodeConductance = 1e-10;

// How capacitors and inductors are integrated over the part being computed: by the trapezoidal
// rule, or by backward differences — backward Euler, or the second-order formula over the last
// two parts (BDF2), which like backward Euler damps what a jump sets off instead of carrying it on.
enum class Integration { Trapezoidal, Backward };

// Edges and step ends closer than this fraction of a step are taken as one instant, so rounding
// in the time cannot move an edge by a whole step.
constexpr double edgeToleranceFraction = 1e-7;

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

// A list of items for every index, all in one array: a build makes some 100,000 such lists for a
// large circuit, which one allocation each would make a good part of its cost.
template <typename T> class Buckets {
  public:
    // `each(add)` calls add(index, item) for every item, in order, the same way each time it runs:
    // once to count the items of every index, once to put them in place.
    template <typename Each> void fill(std::size_t indexCount, Each each) {
        start.assign(indexCount + 1, 0);
        each([&](std::size_t index, const T&) { ++start[index + 1]; });
        for (std::size_t i = 0; i < indexCount; ++i)
            start[i + 1] += start[i];
        items.resize(std::size_t(start[indexCount]));
        std::vector<int> next(start.begin(), start.end() - 1);
        each([&](std::size_t index, const T& item) { items[std::size_t(next[index]++)] = item; });
    }
    std::span<const T> operator[](std::size_t index) const {
        return {items.data() + start[index], items.data() + start[index + 1]};
    }
    std::size_t size() const { return start.empty() ? 0 : start.size() - 1; }

  private:
    std::vector<int> start; // per index, where its items begin; one more at the end
    std::vector<T> items;
};

// The index of every distinct terminal point, found by its place: an open-addressing table.
class PointLookup {
  public:
    // Empties the table, with room for `expected` points.
    void clear(std::size_t expected) {
        int bits = 4;
        while ((std::size_t(1) << bits) < 2 * expected)
            ++bits;
        entries.assign(std::size_t(1) << bits, -1);
        mask = entries.size() - 1;
        shift = 64 - bits;
    }
    // The index of `p` in `points`, added at the end when it is new.
    int findOrAdd(IntPoint p, std::vector<IntPoint>& points) {
        for (std::size_t slot = firstSlot(p);; slot = (slot + 1) & mask) {
            const int index = entries[slot];
            if (index < 0) {
                entries[slot] = int(points.size());
                points.push_back(p);
                return entries[slot];
            }
            if (points[std::size_t(index)] == p) return index;
        }
    }
    // The index of `p` in `points`, or −1.
    int find(IntPoint p, const std::vector<IntPoint>& points) const {
        if (entries.empty()) return -1;
        for (std::size_t slot = firstSlot(p);; slot = (slot + 1) & mask) {
            const int index = entries[slot];
            if (index < 0 || points[std::size_t(index)] == p) return index;
        }
    }

  private:
    std::vector<int> entries; // indices into the points, −1 where free
    std::size_t mask = 0;
    int shift = 60;
    // Fibonacci hashing: the top bits of the product depend on every bit of both coordinates.
    std::size_t firstSlot(IntPoint p) const {
        const std::uint64_t key = std::uint64_t(std::uint32_t(p.x)) << 32 | std::uint32_t(p.y);
        return std::size_t((key * 0x9E3779B97F4A7C15ULL) >> shift);
    }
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
    // updateState runs it tells whether the solution being accepted converged, and it keeps that
    // value until the next step for the readings worked out later; state decisions (an LED
    // burning out, a fuse blowing) are never taken on one that did not.
    bool converged = true;
    std::string error; // Slovak; empty while the simulation may run
    // A step has been accepted, or the present solved (solvePresent), since the last build or
    // reset, so the elements' voltages and currents are a solution rather than zeros waiting for one.
    bool solved = false;
    // Steps that ended at the Newton iteration limit even in the smallest parts, since reset.
    int nonConvergedSteps = 0;
    // The part of dt being computed: dt itself, or a part of it while a step is split; 0 while a
    // stopped circuit is solved for display (an update over no time decides nothing).
    double stepLength = 0;
    Integration integration = Integration::Trapezoidal;
    // Backward differences: the weight of the last change in the history, s + w·(s − s_before)
    // of each state s (a capacitor's voltage, a coil's current); 0 for backward Euler.
    double historyWeight = 0;
    // Set by an element whose source value jumps from the next step on (a logic output that
    // switched, a logic input clicked): the next step starts as after any jump.
    bool sourceEdge = false;
    // Application setting "Real measurement": batteries and meters get their internal
    // resistance. Whoever changes it sets needsRestamp.
    bool realMeasurement = false;
    // LU factorisations since construction; linear circuits factorise once per static matrix.
    long factorizationCount = 0;
    // Newton iterations since construction, settling included; the benchmark reads it.
    long newtonIterationCount = 0;
    // Newton stamps of this iteration that repeat the element's previous stamp exactly, because its
    // voltages stayed within the convergence tolerance of its last evaluation (see
    // voltagesAgree). When every non-linear element repeats, the factors are reused.
    std::size_t repeatedStamps = 0;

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
    // Every element but wires, grounds and text notes, which stamp nothing and keep no state.
    std::vector<Element*> workingElements;
    // Set by Element's empty stampStep (see findStepElements).
    bool defaultStepStampReached = false;

    std::vector<Junction> junctions;
    std::vector<IntPoint> points;
    PointLookup pointLookup; // finds a point's index in points
    std::vector<int> wireTreeOrder;
    std::vector<int> wireTreeParent;
    std::vector<Wire*> wireTreeWire;
    Buckets<ElementPin> pointElementPins; // per point
    std::vector<double> pointCurrents;
    // The wire forest in depth-first order: a point's subtree is wireSubtreeOrder from its
    // wireSubtreeStart up to its wireSubtreeEnd.
    std::vector<int> wireSubtreeOrder;
    std::vector<int> wireSubtreeStart;
    std::vector<int> wireSubtreeEnd;

    void build();
    bool step();
    void reset();
    // A circuit changed since its last solution (an edit, a click on a switch) is solved at the
    // present time without advancing: the elements' states as they are, capacitors holding their
    // voltages and coils their currents, so that wires, meters and hover lines all show one
    // solution. Builds first when needed; does nothing when nothing changed, or at time 0, where a
    // circuit rests at 0 V everywhere. The next step takes the change as a jump.
    void solvePresent();
    // Brings what every step leaves out up to the latest solution, for the drawing: the readings
    // of the elements that updatesOnlyReadings (resistors, contacts, junctions, transistors,
    // voltage sources), the pin voltages of wires and grounds, and the wires' currents.
    void refreshReadings();
    // The same for one element (a wire's current summed over its own part of the wire forest).
    // Whoever records an element after each step (the oscilloscope, the Waveforms) calls it
    // first; for an element that every step updates it does nothing.
    void refreshTraced(Element& e);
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
        // The Newton iterations of a small circuit stamp most often, into the block.
        if (blockStamping)
            addBlock(u - 1, v - 1, value);
        else if (matrixTarget)
            matrixTarget[std::size_t(u - 1) * size + (v - 1)] += value;
        else if (sparseStamping)
            sparseSystem.add(u - 1, v - 1, value);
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
    // The time over which capacitors and inductors form their companion conductances (C / it,
    // it / L): half the part for the trapezoidal rule, the part for backward Euler, and between
    // for BDF2. So backward-Euler halves of a step use the very matrix of the trapezoidal step.
    double companionStep() const { return companionLength; }
    // See edgeToleranceFraction.
    double edgeTolerance() const { return edgeToleranceFraction * dt; }

  private:
    enum class Outcome { Converged, NotConverged, Singular };

    // One part of a step as planned: where it ends, how it integrates (ratio: its length over the
    // previous part's, for BDF2) and whether a source jumps at its end.
    struct Part {
        double end;
        Integration method;
        double ratio;
        bool edgeAtEnd;
    };

    // A run of elements that one walk takes through a stage (see Element::stepWalk).
    struct Run {
        Element::Walk walk;
        std::size_t first, last;
    };
    std::vector<Element*> updateOrder; // the working elements updated after each step, by class
    std::vector<Run> updateRuns;
    std::vector<Element*> historyOrder; // those that keepsHistory, grouped by class
    std::vector<Run> historyRuns;
    std::vector<Element*> readingOrder; // those that updatesOnlyReadings, grouped by class
    std::vector<Run> readingRuns;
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
    // The factors of the last Newton iteration (block or sparse) hold the present static matrix
    // plus exactly that iteration's stamps, and which of the two it was.
    bool newtonFactorsCurrent = false;
    bool newtonFactorsInBlock = false;
    // Whether the last iteration after the first found every stamp repeating (see solveNewton).
    bool lastConfirmationRepeated = true;
    std::vector<double> partStart;  // x before the part being computed, for a retry
    // x before the last accepted part, for Newton's first guess; valid while predictorReady.
    std::vector<double> previousSolution;
    bool predictorReady = false;
    std::vector<double> settleAnchor, settleVelocity; // settle(): last pseudo-time point, its rate
    double companionLength = 0;                       // see companionStep()
    double staticCompanionLength = 0;                 // companionStep() of the last static assembly
    // The damping after a jump: the index of the next part of its sequence, −1 when none is due.
    int dampingPart = -1;
    double previousPartLength = 0;
    bool retriesLeft = true; // cleared for the rest of a step once its smallest part failed
    bool stepConverged = true;
    bool stepRhsClear = true; // stepRhs is all zero, as a sparse linear solve leaves it
    std::vector<Element*> stepElements; // the working elements with a step stamp of their own
    bool stepElementsFound = false;     // since the last build
    // Time is origin + steps × dt, not a running sum, so that it stays on the steps' grid.
    double timeOrigin = 0;
    long stepsSinceOrigin = 0;
    double originStep = 0;
    // The sources whose values jump, and the first jump among them after the present time:
    // infinity when none can matter, minus infinity when it is to be found again.
    std::vector<const Element*> edgeSources;
    double upcomingEdge = -std::numeric_limits<double>::infinity();

    bool advanceTo(double end);
    Part planPart(double end);
    double nextEdgeAfter(double t);
    void forgetUpcomingEdge();
    bool advancePart(double end, double length, Integration method, double ratio, int splits);
    void setIntegration(Integration method, double length, double ratio);
    void restartTimeOrigin();
    double leavingCurrent(int point) const;
    // A wire's current in the latest solution: the pin currents beyond it in the wire forest,
    // positive from its first end to its second; 0 for a wire that closes a loop. The readings of
    // the elements beyond it are brought up to date first.
    double wireCurrent(const Wire& wire);
    void refreshReading(Element& e);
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
    void predictSolution();
    bool solveLinear();
    Outcome solveNewton(int iterations, double damping);
    void addPseudoCapacitance(double damping);
    Outcome settle();
    double settleError(double tau) const;
    bool iteratesAgree() const;
    bool elementsAccept() const;
    bool stampsWouldRepeat() const;
    Outcome solvePart(bool maySettle);
    Outcome solveNonlinearPart(bool maySettle);
    // Checks the solution, hands it to the elements that keep history and moves time on to `end`;
    // false when it is not finite.
    bool acceptPart(double end, bool solutionConverged);
    bool acceptSolution(bool solutionConverged);
    bool luFactor();
    // The static matrix changed: no factors hold any more.
    void forgetFactors();
    bool useBlock();
    void addBlock(int row, int column, double value) {
        if (!nonlinearBlock.add(row, column, value)) outsideStamps.push_back({row, column, value});
    }
    bool solveIteration(bool inBlock, bool stampsRepeated);
    bool solveIterationWhole(bool stampsRepeated);
    void groupUpdateRuns();
    void walkRuns(const std::vector<Run>& runs, const std::vector<Element*>& elements);
    void luSolve(std::vector<double>& b);
    bool fail(const char* message);
};

// Newton's test of successive iterates of one unknown, also a device's test of whether its
// voltage moved since it was last evaluated.
inline bool voltagesAgree(double now, double before) {
    return std::fabs(now - before) <= std::fabs(now) * 1e-4 + 1e-6;
}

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
