#include "sim/sim.h"

#include "sim/dense_lu.h"
#include "sim/resistive.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <utility>

namespace kestrovale {

const char* const singularMatrixMessage =
    "Singulárna matica – skontrolujte skratovaný zdroj napätia alebo paralelné zdroje.";
const char* const infiniteValueMessage = "Simulácia zlyhala (nekonečná hodnota). Skúste menší časový krok.";

namespace {

constexpr double smallestPivot = 1e-18;
constexpr int maxNewtonIterations = 120;
// After a jump: two backward-Euler parts of dt / 64, short enough to cost no accuracy, make the
// histories consistent with the jump; then BDF2 parts, second order as the trapezoidal rule but
// damping, each half as long again as the one before up to half a step (the tenth part), and four
// more of half a step. They leave no fast transient for the trapezoidal rule, which would carry one
// on, alternating in sign, for hundreds of steps on a node whose time constant is short against dt.
constexpr double jumpPartFraction = 1.0 / 64;
constexpr int backwardEulerParts = 2;
constexpr double partGrowth = 1.5;
constexpr int lastDampingPart = 13;
// A remainder shorter than half a planned part is taken with it rather than as a part of its own.
constexpr double partStretch = 1.5;
// The largest ratio of a BDF2 part to the one before it: beyond this the formula amplifies errors.
constexpr double largestPartRatio = 3;
// A stopped circuit is solved for display over this fraction of dt by backward Euler: capacitors
// then hold their voltages and coils their currents to a millionth.
constexpr double presentPartFraction = 1e-6;
// A part whose Newton iteration does not converge is computed again in halves, down to 1/16.
constexpr int maxSplits = 4;
// Settling a jump: solves allowed in all, Newton iterations per pseudo-time step, and the
// largest error allowed on a node per pseudo-time step (volts, relative above 10 V).
constexpr long settleSolves = 8 * maxNewtonIterations;
constexpr int settleIterations = 10;
constexpr double settleTolerance = 0.05;

// v·0 is ±0 for a finite v and NaN for any other; gathering the bits of those products leaves
// the loop without a branch, so that it runs several values at a time.
bool allFinite(const std::vector<double>& values) {
    std::uint64_t bits = 0;
    for (double v : values) bits |= std::bit_cast<std::uint64_t>(v * 0.0);
    return (bits & ~(std::uint64_t(1) << 63)) == 0; // the sign of a zero does not count
}

bool isWire(const Element& e) { return e.kind == KindWire; }
bool isGround(const Element& e) { return e.kind == KindGround; }

// Union-find over point indices with path halving.
struct DisjointSets {
    std::vector<int> parent;

    explicit DisjointSets(int count) : parent(count) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
    void join(int a, int b) { parent[find(a)] = find(b); }
};

// The distinct terminal points in first-appearance order, and the point of every pin, side by
// side in one array: a circuit of 100,000 elements has some 200,000 pins.
struct PointTable {
    std::vector<IntPoint> points;
    std::vector<int> pinStart; // per element, where its pins begin in pinPoints; one more at the end
    std::vector<int> pinPoints;
    std::span<const int> pinsOf(std::size_t element) const {
        return {pinPoints.data() + pinStart[element], pinPoints.data() + pinStart[element + 1]};
    }
};

PointTable collectPoints(const ElementList& elements, PointLookup& lookup) {
    PointTable table;
    table.pinStart.reserve(elements.size() + 1);
    table.pinStart.push_back(0);
    std::size_t pinCount = 0;
    for (const ElementPtr& e : elements)
        pinCount += std::size_t(e->pinCount());
    table.pinPoints.reserve(pinCount);
    lookup.clear(pinCount);
    for (const ElementPtr& e : elements) {
        for (int pin = 0; pin < e->pinCount(); ++pin)
            table.pinPoints.push_back(lookup.findOrAdd(e->pinPosition(pin), table.points));
        table.pinStart.push_back(int(table.pinPoints.size()));
    }
    return table;
}

// Joins points through grounds and wires; returns the node of every point (0 for ground,
// then 1, 2, ... in order of first appearance) and marks the grounded points.
std::vector<int> numberPointNodes(const ElementList& elements, const PointTable& table,
                                  std::vector<bool>& grounded) {
    const int groundEntry = int(table.points.size());
    DisjointSets sets(groundEntry + 1);
    grounded.assign(groundEntry, false);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::span<const int> pins = table.pinsOf(i);
        if (isGround(*elements[i]) && !pins.empty()) {
            sets.join(pins[0], groundEntry);
            grounded[pins[0]] = true;
        } else if (isWire(*elements[i])) {
            sets.join(pins[0], pins[1]);
        }
    }
    std::vector<int> rootNode(groundEntry + 1, -1);
    rootNode[sets.find(groundEntry)] = 0;
    int next = 1;
    std::vector<int> pointNode(groundEntry);
    for (int i = 0; i < groundEntry; ++i) {
        int& node = rootNode[sets.find(i)];
        if (node < 0) node = next++;
        pointNode[i] = node;
    }
    return pointNode;
}

// The spanning forest of the wires, rooted at grounded points first, along which
// refreshReadings pushes the pin currents towards the roots.
void buildWireForest(Sim& sim, const PointTable& table) {
    const int pointCount = int(table.points.size());
    struct Link {
        int point;
        Wire* wire;
    };
    const ElementList& elements = sim.circuit.elements;
    Buckets<Link> links;
    links.fill(std::size_t(pointCount), [&](auto add) {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::span<const int> pins = table.pinsOf(i);
            if (!isWire(*elements[i]) || pins[0] == pins[1]) continue;
            auto* wire = static_cast<Wire*>(elements[i].get());
            add(std::size_t(pins[0]), Link{pins[1], wire});
            add(std::size_t(pins[1]), Link{pins[0], wire});
        }
    });
    sim.pointElementPins.fill(std::size_t(pointCount), [&](auto add) {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            Element& e = *elements[i];
            if (isWire(e) || isGround(e)) continue;
            const std::span<const int> pins = table.pinsOf(i);
            for (int pin = 0; pin < int(pins.size()); ++pin)
                add(std::size_t(pins[pin]), ElementPin{&e, pin});
        }
    });
    for (const ElementPtr& e : elements)
        if (isWire(*e)) static_cast<Wire&>(*e).treePoint = -1;

    sim.wireTreeParent.assign(pointCount, -1);
    sim.wireTreeWire.assign(pointCount, nullptr);
    sim.wireTreeOrder.clear();
    sim.pointCurrents.assign(pointCount, 0.0);
    std::vector<bool> visited(pointCount, false);
    std::vector<int> queue;
    const auto traverse = [&](int root) {
        queue.assign(1, root);
        visited[root] = true;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int point = queue[head];
            sim.wireTreeOrder.push_back(point);
            for (const Link& link : links[std::size_t(point)]) {
                if (visited[link.point]) continue;
                visited[link.point] = true;
                sim.wireTreeParent[link.point] = point;
                sim.wireTreeWire[link.point] = link.wire;
                queue.push_back(link.point);
            }
        }
    };
    for (const bool groundedFirst : {true, false})
        for (int i = 0; i < pointCount; ++i)
            if (!visited[i] && !links[std::size_t(i)].empty() &&
                (!groundedFirst || sim.junctions[i].grounded))
                traverse(i);
    for (int point = 0; point < pointCount; ++point)
        if (Wire* wire = sim.wireTreeWire[point]) wire->treePoint = point;
}

// The forest's points in depth-first order, so that every point's subtree is one stretch of it.
void orderWireSubtrees(Sim& sim) {
    const std::size_t pointCount = sim.wireTreeParent.size();
    Buckets<int> children;
    children.fill(pointCount, [&](auto add) {
        for (const int point : sim.wireTreeOrder)
            if (const int parent = sim.wireTreeParent[std::size_t(point)]; parent >= 0)
                add(std::size_t(parent), point);
    });
    std::vector<int> roots;
    for (const int point : sim.wireTreeOrder)
        if (sim.wireTreeParent[std::size_t(point)] < 0) roots.push_back(point);
    sim.wireSubtreeOrder.clear();
    sim.wireSubtreeStart.assign(pointCount, 0);
    sim.wireSubtreeEnd.assign(pointCount, 0);
    std::vector<std::pair<int, std::size_t>> path; // point, next child
    for (const int root : roots) {
        path.assign(1, {root, 0});
        sim.wireSubtreeStart[std::size_t(root)] = int(sim.wireSubtreeOrder.size());
        sim.wireSubtreeOrder.push_back(root);
        while (!path.empty()) {
            auto& [point, next] = path.back();
            if (next == children[std::size_t(point)].size()) {
                sim.wireSubtreeEnd[std::size_t(point)] = int(sim.wireSubtreeOrder.size());
                path.pop_back();
                continue;
            }
            const int child = children[std::size_t(point)][next++];
            sim.wireSubtreeStart[std::size_t(child)] = int(sim.wireSubtreeOrder.size());
            sim.wireSubtreeOrder.push_back(child);
            path.push_back({child, 0});
        }
    }
}

} // namespace

void Sim::build() {
    needsRebuild = false;
    solved = false;
    error.clear();
    nonlinearElements.clear();
    workingElements.clear();
    stepElementsFound = false;
    hasNonlinear = false;

    const PointTable table = collectPoints(circuit.elements, pointLookup);
    std::vector<bool> grounded;
    const std::vector<int> pointNode = numberPointNodes(circuit.elements, table, grounded);
    points = table.points;
    junctions.assign(points.size(), {});
    for (std::size_t i = 0; i < points.size(); ++i)
        junctions[i] = {points[i], 0, pointNode[i], bool(grounded[i])};

    // Internal nodes come after every point node.
    int nextNode = pointNode.empty() ? 1 : *std::ranges::max_element(pointNode) + 1;
    int branches = 0;
    for (std::size_t i = 0; i < circuit.elements.size(); ++i) {
        Element& e = *circuit.elements[i];
        e.nodes.clear();
        for (const int point : table.pinsOf(i)) {
            e.nodes.push_back(pointNode[point]);
            ++junctions[point].pinsHere;
        }
        for (int k = 0; k < e.internalNodeCount(); ++k) e.nodes.push_back(nextNode++);
        e.branch = branches;
        branches += e.branchCount();
        e.pinVoltages.assign(e.pinCount(), 0.0);
        e.dotPhases.resize(std::max(1, e.pinCount()), 0.0f);
        if (e.isNonlinear()) nonlinearElements.push_back(&e);
        if (!isWire(e) && !isGround(e) && e.kind != KindText) workingElements.push_back(&e);
    }
    hasNonlinear = !nonlinearElements.empty();

    const int previousSize = size;
    nodeCount = nextNode;
    branchCount = branches;
    size = nodeCount - 1 + branchCount;
    sparse = size > denseLimit;
    const std::size_t denseEntries = sparse ? 0 : std::size_t(size) * size;
    staticMatrix.assign(denseEntries, 0.0);
    workMatrix.assign(denseEntries, 0.0);
    sparseSystem.resize(sparse ? size : 0);
    workRhs.assign(size, 0.0);
    stepRhs.assign(size, 0.0);
    stepRhsClear = true;
    xNew.assign(size, 0.0);
    acceptedNodeVoltages.assign(nodeCount, 0.0);
    partStart.assign(size, 0.0);
    previousSolution.assign(size, 0.0);
    predictorReady = false;
    settleAnchor.assign(size, 0.0);
    settleVelocity.assign(size, 0.0);
    pivots.assign(size, 0);
    blockUnknowns.assign(size, false);
    for (const Element* e : nonlinearElements) {
        for (const int node : e->nodes)
            if (node != 0) blockUnknowns[std::size_t(node - 1)] = true;
        for (int b = 0; b < e->branchCount(); ++b) blockUnknowns[std::size_t(branchUnknown(e->branch + b) - 1)] = true;
    }
    blockPrepared = false;
    groupUpdateRuns();
    edgeSources.clear();
    for (const Element* e : workingElements)
        if (std::isfinite(e->firstEdgeAfter(time))) edgeSources.push_back(e);
    forgetUpcomingEdge();
    dampingPart = -1;
    // An unchanged size keeps the previous solution as Newton's starting point.
    if (size != previousSize || int(x.size()) != size) x.assign(size, 0.0);
    needsRestamp = true;
    luValid = false;
    seedLimiting();

    buildWireForest(*this, table);
    orderWireSubtrees(*this);
}

} // namespace kestrovale

namespace kestrovale {

void Sim::stampVoltageSource(int plus, int minus, int branch) {
    const int k = branchUnknown(branch);
    addMatrix(plus, k, 1);
    addMatrix(k, plus, 1);
    addMatrix(minus, k, -1);
    addMatrix(k, minus, -1);
}

void Sim::stampTransconductance(int a, int b, int c, int d, double g) {
    addMatrix(a, c, g);
    addMatrix(a, d, -g);
    addMatrix(b, c, -g);
    addMatrix(b, d, g);
}

bool Sim::step() {
    if (needsRebuild) build();
    if (!error.empty()) return false;
    if (dt != originStep) restartTimeOrigin();
    const double start = time;
    const double end = timeOrigin + double(stepsSinceOrigin + 1) * dt;
    // A jump at the start of the step: the circuit itself changed (a switch, a fuse, an edit) or
    // a logic output switched. Without capacitors or coils there is nothing to damp.
    if ((needsRestamp || sourceEdge) && !historyOrder.empty()) dampingPart = 0;
    sourceEdge = false;
    retriesLeft = true;
    stepConverged = true;
    // Most steps are one trapezoidal part over the whole step.
    const bool advanced = dampingPart < 0 && !(upcomingEdge <= end + edgeTolerance())
                              ? advancePart(end, dt, Integration::Trapezoidal, 0, 0)
                              : advanceTo(end);
    if (!stepConverged) ++nonConvergedSteps;
    if (!advanced) return false;
    ++stepsSinceOrigin;
    // Logic, latches, fuses, meters: once per step, from its final solution, at its own length.
    time = start;
    stepLength = dt;
    walkRuns(updateRuns, updateOrder);
    time = end;
    solved = true;
    return true;
}

void Sim::restartTimeOrigin() {
    timeOrigin = time;
    stepsSinceOrigin = 0;
    originStep = dt;
}

// Takes the parts that make up the rest of the step up to `end`.
bool Sim::advanceTo(double end) {
    while (time < end) {
        const Part part = planPart(end);
        if (!advancePart(part.end, part.end - time, part.method, part.ratio, 0)) return false;
        if (part.edgeAtEnd)
            dampingPart = 0;
        else if (dampingPart >= 0 && ++dampingPart > lastDampingPart)
            dampingPart = -1;
    }
    return true;
}

// The next part: the rest of the step by the trapezoidal rule, unless a jump is being damped
// (backward Euler over dt / 64 twice, then BDF2 over doubling lengths up to half a step) or a
// source jumps first, where the part ends so that the jump is taken at its true time.
Sim::Part Sim::planPart(double end) {
    Part part{end, Integration::Trapezoidal, 0, false};
    if (historyOrder.empty()) return part; // no history to damp, so no edge to find either
    if (dampingPart >= 0) {
        part.method = Integration::Backward;
        const double planned =
            std::min(dt * jumpPartFraction * std::pow(partGrowth, std::max(dampingPart - 1, 0)), dt / 2);
        const double length = dampingPart < backwardEulerParts
                                  ? planned
                                  : std::min(planned, largestPartRatio * previousPartLength);
        if (end - time > partStretch * length) part.end = time + length;
    }
    const double tolerance = edgeTolerance();
    const double edge = nextEdgeAfter(time);
    if (edge < part.end - tolerance) {
        // No part is shorter than the first damping part, so that a source jumping faster than
        // that (or one whose edges round to the present time) still lets the step end: its edge
        // is taken at most that much late.
        part.end = std::min(std::max(edge, time + dt * jumpPartFraction), part.end);
        part.edgeAtEnd = true;
    } else if (edge <= part.end + tolerance) {
        part.edgeAtEnd = true;
    }
    if (dampingPart >= backwardEulerParts) part.ratio = (part.end - time) / previousPartLength;
    return part;
}

// The first jump of any source later than t (edges within the tolerance of t were taken at t).
double Sim::nextEdgeAfter(double t) {
    const double after = t + edgeTolerance();
    if (upcomingEdge <= after) {
        upcomingEdge = std::numeric_limits<double>::infinity();
        for (const Element* e : edgeSources)
            upcomingEdge = std::min(upcomingEdge, e->firstEdgeAfter(after));
    }
    return upcomingEdge;
}

// Edges are looked for afresh, and only where a jump can ring: with capacitors or coils.
void Sim::forgetUpcomingEdge() {
    const bool matters = !historyOrder.empty() && !edgeSources.empty();
    upcomingEdge =
        matters ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

void Sim::setIntegration(Integration method, double length, double ratio) {
    integration = method;
    if (method == Integration::Trapezoidal) {
        companionLength = length / 2;
        historyWeight = 0;
    } else {
        // Variable-step BDF2 with ratio ω = length / previous length; ω = 0 is backward Euler.
        companionLength = length * (1 + ratio) / (1 + 2 * ratio);
        historyWeight = ratio * ratio / (1 + 2 * ratio);
    }
}

// Computes the part up to `end`, of nominal `length` (a whole step is dt, whatever rounding the
// times show). A part whose Newton iteration does not converge is settled, and failing that
// computed again in backward-Euler halves, up to maxSplits deep; only then is a non-converged
// solution accepted (and counted).
bool Sim::advancePart(double end, double length, Integration method, double ratio, int splits) {
    stepLength = length;
    setIntegration(method, length, ratio);
    if (needsRestamp || (companionLength != staticCompanionLength && !historyOrder.empty()))
        stampStaticMatrix();
    stampStepRhs();
    const Outcome outcome = solvePart(splits == 0);
    if (outcome == Outcome::Singular) return fail(singularMatrixMessage);
    if (outcome == Outcome::NotConverged && retriesLeft) {
        if (splits < maxSplits) {
            restorePartStart();
            const double middle = time + length / 2;
            return advancePart(middle, length / 2, Integration::Backward, 0, splits + 1) &&
                   advancePart(end, length / 2, Integration::Backward, 0, splits + 1);
        }
        retriesLeft = false; // the rest of this step is taken as it comes
    }
    return acceptPart(end, outcome == Outcome::Converged);
}

// `maySettle`: a planned part that fails is settled before it is halved; its halves are not.
Sim::Outcome Sim::solvePart(bool maySettle) {
    Outcome outcome = Outcome::Converged;
    if (!hasNonlinear) {
        if (!solveLinear()) outcome = Outcome::Singular;
    } else {
        outcome = solveNonlinearPart(maySettle);
    }
    matrixTarget = nullptr;
    sparseStamping = false;
    rhsTarget = nullptr;
    return outcome;
}

Sim::Outcome Sim::solveNonlinearPart(bool maySettle) {
    std::ranges::copy(x, partStart.begin());
    if (maySettle && predictorReady && integration == Integration::Trapezoidal && dampingPart < 0)
        predictSolution();
    const Outcome outcome = solveNewton(maxNewtonIterations, 0);
    if (outcome != Outcome::NotConverged || !maySettle) return outcome;
    restorePartStart();
    return settle();
}

void Sim::solvePresent() {
    if (!needsRebuild && !needsRestamp) return;
    if (needsRebuild) build();
    // A circuit that has not run since a reset rests at 0 V everywhere, as the reset left it.
    if (!error.empty() || time == 0) return;
    setIntegration(Integration::Backward, presentPartFraction * dt, 0);
    stepLength = presentPartFraction * dt;
    stampStaticMatrix();
    stampStepRhs();
    const Outcome outcome = solvePart(true);
    if (outcome == Outcome::Singular) {
        fail(singularMatrixMessage);
        return;
    }
    if (!acceptSolution(outcome == Outcome::Converged)) return;
    solved = true;
    stepLength = 0;
    walkRuns(updateRuns, updateOrder);
    sourceEdge = true;
    predictorReady = false; // the solution jumped
}

void Element::stampStep(Sim& sim) { sim.defaultStepStampReached = true; }

Element::Walk Element::stepWalk() const { return &stepRun<Element>; }
Element::Walk Element::updateWalk() const { return &updateRun<Element>; }

void Sim::stampStepRhs() {
    if (!stepRhsClear) std::ranges::fill(stepRhs, 0.0);
    stepRhsClear = false;
    rhsTarget = stepRhs.data();
    if (stepElementsFound) {
        walkRuns(stepRuns, stepElements);
    } else {
        findStepElements();
    }
    rhsTarget = nullptr;
}

// The first assembly after a build calls every element and keeps those that did not fall back on
// Element's empty stampStep: a step then touches only what adds to its right-hand side.
void Sim::findStepElements() {
    stepElements.clear();
    for (Element* e : workingElements) {
        defaultStepStampReached = false;
        e->stampStep(*this);
        if (!defaultStepStampReached) stepElements.push_back(e);
    }
    // Runs of neighbours of one class, in the list's order: the sum of the stamps on each node
    // stays the same to the last bit.
    stepRuns.clear();
    for (std::size_t k = 0; k < stepElements.size(); ++k) {
        const Element::Walk walk = stepElements[k]->stepWalk();
        if (stepRuns.empty() || stepRuns.back().walk != walk) stepRuns.push_back({walk, k, k});
        stepRuns.back().last = k + 1;
    }
    stepElementsFound = true;
}

bool Sim::acceptPart(double end, bool solutionConverged) {
    stepConverged = stepConverged && solutionConverged;
    if (!acceptSolution(solutionConverged)) return false;
    if (hasNonlinear) {
        std::swap(previousSolution, partStart);
        predictorReady = true;
    }
    previousPartLength = end - time;
    time = end;
    return true;
}

// Checks the solution and hands it to the elements that keep history.
bool Sim::acceptSolution(bool solutionConverged) {
    converged = solutionConverged;
    if (!allFinite(x)) {
        std::ranges::fill(x, 0.0);
        return fail(infiniteValueMessage);
    }
    std::copy(x.begin(), x.begin() + (nodeCount - 1), acceptedNodeVoltages.begin() + 1);
    walkRuns(historyRuns, historyOrder);
    return true;
}

void Sim::beginStaticMatrix() {
    if (sparse) {
        sparseSystem.beginStatic();
        sparseStamping = true;
    } else {
        std::ranges::fill(staticMatrix, 0.0);
        matrixTarget = staticMatrix.data();
    }
}

void Sim::stampStaticMatrix() {
    beginStaticMatrix();
    for (Element* e : workingElements) e->stampStatic(*this);
    addFloatingNodeConductance();
    matrixTarget = nullptr;
    sparseStamping = false;
    needsRestamp = false;
    forgetFactors();
    staticCompanionLength = companionLength;
}

void Sim::addFloatingNodeConductance() {
    for (int u = 1; u < nodeCount; ++u) addMatrix(u, u, floatingNodeConductance);
}

void Sim::beginWorkMatrix() {
    if (sparse) {
        sparseSystem.beginWork();
        sparseStamping = true;
    } else {
        std::ranges::copy(staticMatrix, workMatrix.begin());
        matrixTarget = workMatrix.data();
    }
}

// The static matrix is the whole matrix: its factors serve every step until a restamp.
bool Sim::solveLinear() {
    if (!luValid) {
        beginWorkMatrix();
        matrixTarget = nullptr;
        sparseStamping = false;
        if (!luFactor()) return false;
        luValid = true;
    }
    if (sparse) {
        sparseSystem.solveClearing(stepRhs, xNew);
        stepRhsClear = true;
    } else {
        std::ranges::copy(stepRhs, xNew.begin());
        luSolve(xNew);
    }
    std::swap(x, xNew);
    return true;
}

void Sim::seedLimiting() {
    for (Element* e : nonlinearElements) e->seedLimiting(*this);
}

// Newton starts from the straight line through the last two solutions (SPICE's predictor): along
// a smooth waveform it lands closer than the last solution alone.
void Sim::predictSolution() {
    const double ratio = stepLength / previousPartLength;
    for (int i = 0; i < size; ++i)
        x[i] += ratio * (x[i] - previousSolution[i]);
}

void Sim::restorePartStart() {
    std::ranges::copy(partStart, x.begin());
    seedLimiting();
}

// Newton-Raphson: the non-linear elements linearise around x until two successive iterates agree
// and every element confirms its own equation at the new one. At least two solves, so the first
// linearisation is always checked; an iterate that is not finite ends the attempt at once. With
// `damping` each node is also tied to its settleAnchor voltage: one pseudo-time step of settle().
Sim::Outcome Sim::solveNewton(int iterations, double damping) {
    blockRhsEliminated = false;
    for (int k = 0; k < iterations; ++k) {
        ++newtonIterationCount;
        // An iteration that would solve the very system just solved ends Newton: its solution
        // stands, and every element's own test passes there. Asking first saves the stamps where
        // the answer tends to be yes; where it tends to be no, the stamps tell.
        if (k > 0 && damping == 0 && lastConfirmationRepeated && stampsWouldRepeat()) {
            converged = true;
            return Outcome::Converged;
        }
        const bool inBlock = damping == 0 && useBlock();
        if (inBlock) {
            nonlinearBlock.begin();
            outsideStamps.clear();
            blockStamping = true;
        } else {
            beginWorkMatrix();
        }
        std::ranges::copy(stepRhs, workRhs.begin());
        rhsTarget = workRhs.data();
        converged = true;
        repeatedStamps = 0;
        for (Element* e : nonlinearElements) e->stampNewton(*this);
        if (damping > 0) addPseudoCapacitance(damping);
        matrixTarget = nullptr;
        sparseStamping = false;
        blockStamping = false;
        rhsTarget = nullptr;
        const bool stampsRepeated = damping == 0 && repeatedStamps == nonlinearElements.size();
        if (k > 0 && damping == 0) {
            lastConfirmationRepeated = stampsRepeated;
            if (stampsRepeated) {
                converged = true;
                return Outcome::Converged;
            }
        }
        if (!solveIteration(inBlock, stampsRepeated)) return Outcome::Singular;
        if (damping > 0) newtonFactorsCurrent = false;
        std::swap(x, xNew); // x is the new iterate, xNew the one it was linearised around
        if (k > 0 && converged && iteratesAgree() && (damping > 0 || elementsAccept())) return Outcome::Converged;
        if (!allFinite(x)) break;
    }
    return Outcome::NotConverged;
}

// Every node gets a capacitance to ground in proportion to its own conductance (its diagonal
// entry), stamped as the backward-Euler companion of a pseudo-time step: `damping` is that
// conductance over the diagonal, and the history holds the node at settleAnchor.
void Sim::addPseudoCapacitance(double damping) {
    for (int u = 1; u < nodeCount; ++u) {
        const double diagonal = sparse ? sparseSystem.workAt(u - 1, u - 1) : workMatrix[std::size_t(u - 1) * (size + 1)];
        const double g = damping * std::fabs(diagonal);
        addMatrix(u, u, g);
        addRhs(u, g * settleAnchor[u - 1]);
    }
}

// The fast transient a jump sets off, followed to its end. When a step carries a circuit past
// the point where its operating point vanishes (two transistors that flip each other over),
// Newton is thrown back and forth about the vanished point. Here every node gets a small
// capacitance of its own and pseudo-time is stepped by backward Euler with error control, so the
// nodes follow the circuit's own regeneration and come to rest at a solution of the part's
// equations, which undamped Newton then confirms.
Sim::Outcome Sim::settle() {
    double tau = 1e-3;     // pseudo-time step, in units of each node's own time constant
    double ceiling = 1e30; // below the last step that failed, so growth does not run into it again
    std::ranges::fill(settleVelocity, 0.0);
    for (const long budgetEnd = factorizationCount + settleSolves; factorizationCount < budgetEnd;) {
        std::ranges::copy(x, settleAnchor.begin());
        const Outcome outcome = solveNewton(settleIterations, 1 / tau);
        if (outcome == Outcome::Singular) return outcome;
        const double error = outcome == Outcome::Converged ? settleError(tau) : std::numeric_limits<double>::infinity();
        if (!(error <= settleTolerance)) {
            std::ranges::copy(settleAnchor, x.begin());
            seedLimiting();
            ceiling = tau / 2;
            tau *= std::isfinite(error) ? std::max(0.2, 0.9 * std::sqrt(settleTolerance / error)) : 0.25;
            if (tau < 1e-12) break;
            continue;
        }
        for (int i = 0; i < size; ++i) settleVelocity[i] = (x[i] - settleAnchor[i]) / tau;
        if (tau > 1e6) return solveNewton(maxNewtonIterations, 0); // at rest
        ceiling *= error < settleTolerance / 10 ? 4 : 1.25;
        tau = std::min(ceiling, tau * std::min(4.0, 0.9 * std::sqrt(settleTolerance / std::max(error, 1e-12))));
    }
    return Outcome::NotConverged;
}

// Backward Euler's local error on the last pseudo-time step, estimated against the straight-line
// prediction from the step before; volts, relative above 10 V.
double Sim::settleError(double tau) const {
    double error = 0;
    for (int u = 1; u < nodeCount; ++u) {
        const double anchor = settleAnchor[u - 1];
        const double deviation = x[u - 1] - anchor - tau * settleVelocity[u - 1];
        error = std::max(error, std::fabs(deviation) / 2 / (1 + 0.1 * std::fabs(anchor)));
    }
    return error;
}

bool Sim::iteratesAgree() const {
    for (int i = 0; i < size; ++i)
        if (!voltagesAgree(x[i], xNew[i])) return false;
    return true;
}

bool Sim::stampsWouldRepeat() const {
    return std::ranges::all_of(nonlinearElements,
                               [this](const Element* e) { return e->repeatsNewtonStamp(*this); });
}

bool Sim::elementsAccept() const {
    return std::ranges::all_of(nonlinearElements, [this](const Element* e) { return e->acceptsSolution(*this); });
}

// Whether this Newton iteration may factor only the non-linear block: a dense circuit whose linear
// part alone is solvable. The block is eliminated once per static matrix.
bool Sim::useBlock() {
    if (sparse) return false;
    if (!blockPrepared) {
        blockPrepared = true;
        blockRhsEliminated = false;
        blockUsable = nonlinearBlock.prepare(staticMatrix, size, blockUnknowns, smallestPivot);
    }
    return blockUsable;
}

// Solves the iteration just stamped into xNew. A stamp outside the block (an element that touched
// an unknown not foreseen) or a block pivot too small for the elimination order sends this
// iteration to the whole matrix, which also decides whether the circuit is singular; a stamp
// outside widens the block from the next iteration on.
// With `stampsRepeated` the matrix is the one the last iteration factorised, whose factors serve
// again where they were kept.
bool Sim::solveIteration(bool inBlock, bool stampsRepeated) {
    if (!inBlock) return solveIterationWhole(stampsRepeated);
    if (outsideStamps.empty()) {
        const bool reuse = stampsRepeated && newtonFactorsCurrent && newtonFactorsInBlock;
        if (!reuse) ++factorizationCount;
        newtonFactorsCurrent = reuse || nonlinearBlock.factor(smallestPivot);
        newtonFactorsInBlock = true;
        if (newtonFactorsCurrent) {
            if (!blockRhsEliminated) nonlinearBlock.eliminateLinearRhs(workRhs);
            blockRhsEliminated = true;
            nonlinearBlock.solve(workRhs, xNew);
            return true;
        }
        --factorizationCount; // counted once, by the whole factorisation below
    }
    std::ranges::copy(staticMatrix, workMatrix.begin());
    nonlinearBlock.addStampsTo(workMatrix, size);
    for (const OutsideStamp& stamp : outsideStamps) {
        workMatrix[std::size_t(stamp.row) * std::size_t(size) + std::size_t(stamp.column)] += stamp.value;
        blockUnknowns[std::size_t(stamp.row)] = blockUnknowns[std::size_t(stamp.column)] = true;
        blockPrepared = false;
    }
    return solveIterationWhole(false);
}

// Only the sparse factors are kept apart from the matrix stamped: the dense ones overwrite it.
bool Sim::solveIterationWhole(bool stampsRepeated) {
    const bool reuse = sparse && stampsRepeated && newtonFactorsCurrent && !newtonFactorsInBlock;
    if (!reuse && !luFactor()) {
        newtonFactorsCurrent = false;
        return false;
    }
    newtonFactorsCurrent = sparse;
    newtonFactorsInBlock = false;
    std::ranges::copy(workRhs, xNew.begin());
    luSolve(xNew);
    return true;
}

namespace {

// When an element's updateState runs: after every part of a step, after the whole step, or only
// when its readings are shown.
enum class UpdateRate { EveryPart, EveryStep, WhenShown };

UpdateRate updateRate(const Element& e) {
    if (e.keepsHistory()) return UpdateRate::EveryPart;
    return e.updatesOnlyReadings() ? UpdateRate::WhenShown : UpdateRate::EveryStep;
}

} // namespace

// The order in which elements update does not matter: each reads only the solution and itself.
void Sim::groupUpdateRuns() {
    const auto group = [this](UpdateRate rate, std::vector<Element*>& order, std::vector<Run>& runs) {
        std::vector<Element::Walk> walks;
        std::vector<std::vector<Element*>> members;
        for (Element* e : workingElements) {
            if (updateRate(*e) != rate) continue;
            const Element::Walk walk = e->updateWalk();
            const auto known = std::ranges::find(walks, walk);
            if (known == walks.end()) {
                walks.push_back(walk);
                members.emplace_back(1, e);
            } else {
                members[std::size_t(known - walks.begin())].push_back(e);
            }
        }
        order.clear();
        runs.clear();
        for (std::size_t k = 0; k < walks.size(); ++k) {
            runs.push_back({walks[k], order.size(), order.size() + members[k].size()});
            order.insert(order.end(), members[k].begin(), members[k].end());
        }
    };
    group(UpdateRate::EveryStep, updateOrder, updateRuns);
    group(UpdateRate::EveryPart, historyOrder, historyRuns);
    group(UpdateRate::WhenShown, readingOrder, readingRuns);
}

void Sim::walkRuns(const std::vector<Run>& runs, const std::vector<Element*>& elements) {
    for (const Run& run : runs) run.walk(*this, elements.data() + run.first, elements.data() + run.last);
}

// In place on workMatrix (see denseLuFactor), or in sparseSystem.
bool Sim::luFactor() {
    ++factorizationCount;
    if (sparse) return sparseSystem.factor(smallestPivot);
    return denseLuFactor(workMatrix.data(), std::size_t(size), pivots.data(), smallestPivot);
}

void Sim::luSolve(std::vector<double>& b) {
    if (sparse)
        sparseSystem.solve(b);
    else
        denseLuSolve(workMatrix.data(), std::size_t(size), pivots.data(), b.data());
}

void Sim::forgetFactors() {
    luValid = false;
    blockPrepared = false;
    newtonFactorsCurrent = false;
}

bool Sim::fail(const char* message) {
    error = message;
    return false;
}

void Sim::reset() {
    time = 0;
    solved = false;
    restartTimeOrigin();
    forgetUpcomingEdge();
    dampingPart = -1;
    predictorReady = false;
    std::ranges::fill(x, 0.0);
    std::ranges::fill(acceptedNodeVoltages, 0.0); // the wires show 0 V too
    for (const ElementPtr& e : circuit.elements) e->resetState();
    needsRestamp = true;
    luValid = false;
    error.clear();
    nonConvergedSteps = 0;
}

// The current leaving a point into the pins of the elements there.
double Sim::leavingCurrent(int point) const {
    double leaving = 0;
    for (const ElementPin& pin : pointElementPins[std::size_t(point)])
        leaving += pin.element->pinCurrent(pin.pin);
    return leaving;
}

void Sim::refreshReadings() {
    if (needsRebuild) return;
    walkRuns(readingRuns, readingOrder);
    for (const ElementPtr& e : circuit.elements) {
        if (isWire(*e)) e->currentValue = 0;
        if (isWire(*e) || isGround(*e)) handPinVoltages(*e);
    }
    for (std::size_t p = 0; p < pointElementPins.size(); ++p)
        pointCurrents[p] = leavingCurrent(int(p));
    for (auto it = wireTreeOrder.rbegin(); it != wireTreeOrder.rend(); ++it) {
        const int point = *it;
        const int parent = wireTreeParent[point];
        if (parent < 0) continue;
        const double c = pointCurrents[point];
        Wire& wire = *wireTreeWire[point];
        // Positive from the wire's first end to its second.
        wire.currentValue = points[point] == IntPoint{wire.x2, wire.y2} ? c : -c;
        pointCurrents[parent] += c;
    }
}

double Sim::wireCurrent(const Wire& wire) {
    const int point = wire.treePoint;
    if (point < 0) return 0;
    double beyond = 0;
    for (int k = wireSubtreeStart[std::size_t(point)]; k < wireSubtreeEnd[std::size_t(point)]; ++k) {
        const int beyondPoint = wireSubtreeOrder[std::size_t(k)];
        for (const ElementPin& pin : pointElementPins[std::size_t(beyondPoint)])
            if (pin.element->updatesOnlyReadings()) refreshReading(*pin.element);
        beyond += leavingCurrent(beyondPoint);
    }
    return points[std::size_t(point)] == IntPoint{wire.x2, wire.y2} ? beyond : -beyond;
}

void Sim::refreshReading(Element& e) {
    handPinVoltages(e);
    e.updateState(*this);
}

void Sim::refreshTraced(Element& e) {
    if (needsRebuild) return;
    if (e.updatesOnlyReadings()) {
        refreshReading(e);
    } else if (isWire(e) || isGround(e)) {
        handPinVoltages(e);
        if (isWire(e)) e.currentValue = wireCurrent(static_cast<const Wire&>(e));
    }
}

} // namespace kestrovale
