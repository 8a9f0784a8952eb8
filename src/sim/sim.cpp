#include "sim/sim.h"

#include "sim/dense_lu.h"
#include "sim/resistive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

namespace kestrovale {

const char* const singularMatrixMessage =
    "Singulárna matica – skontrolujte skratovaný zdroj napätia alebo paralelné zdroje.";
const char* const infiniteValueMessage = "Simulácia zlyhala (nekonečná hodnota). Skúste menší časový krok.";

namespace {

constexpr double smallestPivot = 1e-18;
constexpr int maxNewtonIterations = 120;
// Backward-Euler parts after the one that takes a jump. Each divides what is left of the jump's
// current spike by about (time constant / part); three make it vanish even for a 1 mΩ contact
// on a capacitor, where the trapezoidal rule would carry it on for thousands of steps.
constexpr int partsDampedAfterJump = 3;
// A part whose Newton iteration does not converge is computed again in halves, down to 1/16.
constexpr int maxSplits = 4;
// Settling a jump: solves allowed in all, Newton iterations per pseudo-time step, and the
// largest error allowed on a node per pseudo-time step (volts, relative above 10 V).
constexpr long settleSolves = 8 * maxNewtonIterations;
constexpr int settleIterations = 10;
constexpr double settleTolerance = 0.05;

bool allFinite(const std::vector<double>& values) {
    return std::ranges::all_of(values, [](double v) { return std::isfinite(v); });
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

// The distinct terminal points in first-appearance order, and the point of every pin.
struct PointTable {
    std::vector<IntPoint> points;
    std::vector<std::vector<int>> pinPoints; // per element, per pin
};

PointTable collectPoints(const ElementList& elements) {
    PointTable table;
    std::map<std::pair<int, int>, int> index;
    for (const ElementPtr& e : elements) {
        std::vector<int>& pins = table.pinPoints.emplace_back();
        for (int pin = 0; pin < e->pinCount(); ++pin) {
            const IntPoint p = e->pinPosition(pin);
            const auto [it, added] = index.try_emplace({p.x, p.y}, int(table.points.size()));
            if (added) table.points.push_back(p);
            pins.push_back(it->second);
        }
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
        const std::vector<int>& pins = table.pinPoints[i];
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
// computeWireCurrents pushes the pin currents towards the roots.
void buildWireForest(Sim& sim, const PointTable& table) {
    const int pointCount = int(table.points.size());
    struct Link {
        int point;
        Wire* wire;
    };
    std::vector<std::vector<Link>> links(pointCount);
    sim.pointElementPins.assign(pointCount, {});
    for (std::size_t i = 0; i < sim.circuit.elements.size(); ++i) {
        Element& e = *sim.circuit.elements[i];
        const std::vector<int>& pins = table.pinPoints[i];
        if (isWire(e)) {
            if (pins[0] == pins[1]) continue;
            auto* wire = static_cast<Wire*>(&e);
            links[pins[0]].push_back({pins[1], wire});
            links[pins[1]].push_back({pins[0], wire});
        } else if (!isGround(e)) {
            for (int pin = 0; pin < int(pins.size()); ++pin) sim.pointElementPins[pins[pin]].push_back({&e, pin});
        }
    }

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
            for (const Link& link : links[point]) {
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
            if (!visited[i] && !links[i].empty() && (!groundedFirst || sim.junctions[i].grounded)) traverse(i);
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

    const PointTable table = collectPoints(circuit.elements);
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
        for (int point : table.pinPoints[i]) {
            e.nodes.push_back(pointNode[point]);
            ++junctions[point].pinsHere;
        }
        for (int k = 0; k < e.internalNodeCount(); ++k) e.nodes.push_back(nextNode++);
        e.branch = branches;
        branches += e.branchCount();
        e.pinVoltages.assign(e.pinCount(), 0.0);
        e.dotPhases.resize(std::max(1, e.pinCount()), 0.0f);
        if (e.isNonlinear()) nonlinearElements.push_back(&e);
        if (!isWire(e) && !isGround(e)) workingElements.push_back(&e);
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
    xNew.assign(size, 0.0);
    acceptedNodeVoltages.assign(nodeCount, 0.0);
    partStart.assign(size, 0.0);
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
    // An unchanged size keeps the previous solution as Newton's starting point.
    if (size != previousSize || int(x.size()) != size) x.assign(size, 0.0);
    needsRestamp = true;
    luValid = false;
    seedLimiting();

    buildWireForest(*this, table);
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
    const double start = time;
    retriesLeft = true;
    stepConverged = true;
    const bool advanced = advance(dt, Integration::Trapezoidal, 0);
    if (!stepConverged) ++nonConvergedSteps;
    if (advanced) time = start + dt; // the parts add up to dt only up to rounding
    solved = solved || advanced;
    return advanced;
}

// Computes `length` of time by `method`. A part that begins with or contains a jump is computed
// as two backward-Euler halves instead of one trapezoidal step, and so are the parts after it
// until partsDampedAfterJump have passed: the trapezoidal rule would carry the jump's current
// spike on for ever, alternating in sign. A part whose Newton iteration does not converge is
// settled, and failing that computed again in halves, up to maxSplits deep; only then is a
// non-converged solution accepted (and counted).
bool Sim::advance(double length, Integration method, int splits) {
    const bool trapezoidal = method == Integration::Trapezoidal;
    sourceEdge = sourceEdge || needsRestamp; // the circuit itself changed: a switch, a fuse, an edit
    if (trapezoidal && (sourceEdge || dampedPartsLeft > 0)) return advanceInHalves(length, splits);
    stepLength = length;
    integration = method;
    if (needsRestamp || companionStep() != staticCompanionStep) stampStaticMatrix();
    stampStepRhs();
    if (trapezoidal && sourceEdge) return advanceInHalves(length, splits);
    const int dampedBefore = dampedPartsLeft;
    const bool jumpHere = sourceEdge;
    dampedPartsLeft = jumpHere ? partsDampedAfterJump : std::max(0, dampedPartsLeft - 1);
    sourceEdge = false;

    const Outcome outcome = solvePart(splits == 0);
    if (outcome == Outcome::Singular) return fail(singularMatrixMessage);
    if (outcome == Outcome::NotConverged && retriesLeft) {
        if (splits < maxSplits) {
            restorePartStart();
            sourceEdge = jumpHere;
            dampedPartsLeft = dampedBefore;
            return advanceInHalves(length, splits + 1);
        }
        retriesLeft = false; // the rest of this step is taken as it comes
    }
    return acceptPart(outcome == Outcome::Converged);
}

// `maySettle`: a whole step that fails is settled before it is halved; its halves are not.
Sim::Outcome Sim::solvePart(bool maySettle) {
    Outcome outcome = Outcome::Converged;
    if (!hasNonlinear) {
        if (!solveLinear()) outcome = Outcome::Singular;
    } else {
        std::ranges::copy(x, partStart.begin());
        outcome = solveNewton(maxNewtonIterations, 0);
        if (outcome == Outcome::NotConverged && maySettle) {
            restorePartStart();
            outcome = settle();
        }
    }
    matrixTarget = nullptr;
    sparseStamping = false;
    rhsTarget = nullptr;
    return outcome;
}

// Backward-Euler halves: with half the length they form the same companion conductances as the
// trapezoidal rule over the whole, so the static matrix and its factors stay valid.
bool Sim::advanceInHalves(double length, int splits) {
    return advance(length / 2, Integration::BackwardEuler, splits) &&
           advance(length / 2, Integration::BackwardEuler, splits);
}

void Element::stampStep(Sim& sim) { sim.defaultStepStampReached = true; }

Element::Walk Element::stepWalk() const { return &stepRun<Element>; }
Element::Walk Element::updateWalk() const { return &updateRun<Element>; }

void Sim::stampStepRhs() {
    std::ranges::fill(stepRhs, 0.0);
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

bool Sim::acceptPart(bool solutionConverged) {
    converged = solutionConverged;
    stepConverged = stepConverged && converged;
    if (!allFinite(x)) {
        std::ranges::fill(x, 0.0);
        return fail(infiniteValueMessage);
    }
    std::copy(x.begin(), x.begin() + (nodeCount - 1), acceptedNodeVoltages.begin() + 1);
    walkRuns(updateRuns, updateOrder);
    time += stepLength;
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
    luValid = false;
    blockPrepared = false;
    staticCompanionStep = companionStep();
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
    std::ranges::copy(stepRhs, xNew.begin());
    luSolve(xNew);
    std::swap(x, xNew);
    return true;
}

void Sim::seedLimiting() {
    for (Element* e : nonlinearElements) e->seedLimiting(*this);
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
        for (Element* e : nonlinearElements) e->stampNewton(*this);
        if (damping > 0) addPseudoCapacitance(damping);
        matrixTarget = nullptr;
        sparseStamping = false;
        blockStamping = false;
        rhsTarget = nullptr;
        if (!solveIteration(inBlock)) return Outcome::Singular;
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
        if (!(std::fabs(x[i] - xNew[i]) <= std::fabs(x[i]) * 1e-4 + 1e-6)) return false;
    return true;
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
bool Sim::solveIteration(bool inBlock) {
    if (!inBlock) return solveIterationWhole();
    if (outsideStamps.empty()) {
        ++factorizationCount;
        if (nonlinearBlock.factor(smallestPivot)) {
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
    return solveIterationWhole();
}

bool Sim::solveIterationWhole() {
    if (!luFactor()) return false;
    std::ranges::copy(workRhs, xNew.begin());
    luSolve(xNew);
    return true;
}

// The order in which elements update does not matter: each reads only the solution and itself.
void Sim::groupUpdateRuns() {
    std::vector<Element::Walk> walks;
    std::vector<std::vector<Element*>> members;
    for (Element* e : workingElements) {
        const Element::Walk walk = e->updateWalk();
        const auto known = std::ranges::find(walks, walk);
        if (known == walks.end()) {
            walks.push_back(walk);
            members.emplace_back(1, e);
        } else {
            members[std::size_t(known - walks.begin())].push_back(e);
        }
    }
    updateOrder.clear();
    updateRuns.clear();
    for (std::size_t k = 0; k < walks.size(); ++k) {
        updateRuns.push_back({walks[k], updateOrder.size(), updateOrder.size() + members[k].size()});
        updateOrder.insert(updateOrder.end(), members[k].begin(), members[k].end());
    }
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

bool Sim::fail(const char* message) {
    error = message;
    return false;
}

void Sim::reset() {
    time = 0;
    solved = false;
    std::ranges::fill(x, 0.0);
    std::ranges::fill(acceptedNodeVoltages, 0.0); // the wires show 0 V too
    for (const ElementPtr& e : circuit.elements) e->resetState();
    needsRestamp = true;
    luValid = false;
    error.clear();
    nonConvergedSteps = 0;
}

void Sim::computeWireCurrents() {
    if (needsRebuild) return;
    for (const ElementPtr& e : circuit.elements) {
        if (isWire(*e)) e->currentValue = 0;
        if (isWire(*e) || isGround(*e)) handPinVoltages(*e);
    }
    for (std::size_t p = 0; p < pointElementPins.size(); ++p) {
        double leaving = 0;
        for (const ElementPin& pin : pointElementPins[p]) leaving += pin.element->pinCurrent(pin.pin);
        pointCurrents[p] = leaving;
    }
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

} // namespace kestrovale
