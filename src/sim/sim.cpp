#include "sim/sim.h"

#include "sim/resistive.h"

#include <algorithm>
#include <cmath>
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
    error.clear();
    nonlinearElements.clear();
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
    sparseStatic.resize(sparse ? size : 0);
    sparseWork.resize(sparse ? size : 0);
    workRhs.assign(size, 0.0);
    stepRhs.assign(size, 0.0);
    xNew.assign(size, 0.0);
    permuted.assign(size, 0.0);
    pivots.assign(size, 0);
    // An unchanged size keeps the previous solution as Newton's starting point.
    if (size != previousSize || int(x.size()) != size) x.assign(size, 0.0);
    needsRestamp = true;
    luValid = false;

    buildWireForest(*this, table);
}

} // namespace kestrovale

namespace kestrovale {

void Sim::stampConductance(int a, int b, double g) {
    addMatrix(a, a, g);
    addMatrix(b, b, g);
    addMatrix(a, b, -g);
    addMatrix(b, a, -g);
}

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

void Sim::addMatrix(int u, int v, double value) {
    if (u == 0 || v == 0) return;
    if (matrixTarget)
        matrixTarget[std::size_t(u - 1) * size + (v - 1)] += value;
    else if (sparseTarget)
        sparseTarget->add(u - 1, v - 1, value);
}

void Sim::addRhs(int u, double value) {
    if (rhsTarget && u != 0) rhsTarget[u - 1] += value;
}

bool Sim::step() {
    if (needsRebuild) build();
    if (!error.empty()) return false;
    if (size > 0) {
        if (needsRestamp) stampStaticMatrix();
        std::ranges::fill(stepRhs, 0.0);
        rhsTarget = stepRhs.data();
        for (const ElementPtr& e : circuit.elements) e->stampStep(*this);
        rhsTarget = nullptr;
        const bool solved = hasNonlinear ? solveNewton() : solveLinear();
        matrixTarget = nullptr;
        sparseTarget = nullptr;
        rhsTarget = nullptr;
        if (!solved) return fail(singularMatrixMessage);
        if (!std::ranges::all_of(x, [](double v) { return std::isfinite(v); })) {
            std::ranges::fill(x, 0.0);
            return fail(infiniteValueMessage);
        }
        for (const ElementPtr& e : circuit.elements)
            for (std::size_t i = 0; i < e->pinVoltages.size(); ++i) e->pinVoltages[i] = nodeVoltage(e->nodes[i]);
    }
    for (const ElementPtr& e : circuit.elements) e->updateState(*this);
    time += dt;
    return true;
}

void Sim::stampStaticMatrix() {
    if (sparse) {
        sparseStatic.zero();
        sparseTarget = &sparseStatic;
    } else {
        std::ranges::fill(staticMatrix, 0.0);
        matrixTarget = staticMatrix.data();
    }
    for (const ElementPtr& e : circuit.elements) e->stampStatic(*this);
    addFloatingNodeConductance();
    matrixTarget = nullptr;
    sparseTarget = nullptr;
    needsRestamp = false;
    luValid = false;
}

void Sim::addFloatingNodeConductance() {
    for (int u = 1; u < nodeCount; ++u) addMatrix(u, u, floatingNodeConductance);
}

void Sim::beginWorkMatrix() {
    if (sparse) {
        sparseWork.assign(sparseStatic);
        sparseTarget = &sparseWork;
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
        sparseTarget = nullptr;
        if (!luFactor()) return false;
        luValid = true;
    }
    std::ranges::copy(stepRhs, xNew.begin());
    luSolve(xNew);
    std::swap(x, xNew);
    return true;
}

// Newton-Raphson: the non-linear elements linearise around x until two successive iterates
// agree; at least two solves, so the first linearisation is always checked.
bool Sim::solveNewton() {
    for (int k = 0;;) {
        beginWorkMatrix();
        std::ranges::copy(stepRhs, workRhs.begin());
        rhsTarget = workRhs.data();
        converged = true;
        for (Element* e : nonlinearElements) e->stampNewton(*this);
        matrixTarget = nullptr;
        sparseTarget = nullptr;
        rhsTarget = nullptr;
        if (!luFactor()) return false;
        std::ranges::copy(workRhs, xNew.begin());
        luSolve(xNew);
        if (converged) {
            for (int i = 0; i < size && converged; ++i)
                converged = std::fabs(xNew[i] - x[i]) <= std::fabs(xNew[i]) * 1e-4 + 1e-6;
        }
        std::swap(x, xNew);
        if (converged && k > 0) return true;
        if (++k == maxNewtonIterations) {
            ++nonConvergedSteps;
            return true;
        }
    }
}

// In place on workMatrix: unit lower triangle L and upper triangle U, rows permuted by pivots.
bool Sim::luFactor() {
    ++factorizationCount;
    if (sparse) return sparseWork.factor(smallestPivot);
    const std::size_t n = std::size_t(size);
    double* a = workMatrix.data();
    std::iota(pivots.begin(), pivots.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t best = i;
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::fabs(a[r * n + i]) > std::fabs(a[best * n + i])) best = r;
        const double magnitude = std::fabs(a[best * n + i]);
        if (!(magnitude >= smallestPivot) || std::isinf(magnitude)) return false;
        if (best != i) {
            std::swap_ranges(a + i * n, a + (i + 1) * n, a + best * n);
            std::swap(pivots[i], pivots[best]);
        }
        const double* rowI = a + i * n;
        for (std::size_t k = i + 1; k < n; ++k) {
            double* rowK = a + k * n;
            if (rowK[i] == 0) continue;
            const double factor = rowK[i] / rowI[i];
            rowK[i] = factor;
            for (std::size_t j = i + 1; j < n; ++j) rowK[j] -= factor * rowI[j];
        }
    }
    return true;
}

void Sim::luSolve(std::vector<double>& b) {
    if (sparse) {
        sparseWork.solve(b, permuted);
        return;
    }
    const std::size_t n = std::size_t(size);
    const double* a = workMatrix.data();
    for (std::size_t i = 0; i < n; ++i) permuted[i] = b[pivots[i]];
    for (std::size_t i = 0; i < n; ++i) {
        double sum = permuted[i];
        for (std::size_t j = 0; j < i; ++j) sum -= a[i * n + j] * permuted[j];
        permuted[i] = sum;
    }
    for (std::size_t i = n; i-- > 0;) {
        double sum = permuted[i];
        for (std::size_t j = i + 1; j < n; ++j) sum -= a[i * n + j] * permuted[j];
        permuted[i] = sum / a[i * n + i];
    }
    std::ranges::copy(permuted, b.begin());
}

bool Sim::fail(const char* message) {
    error = message;
    return false;
}

void Sim::reset() {
    time = 0;
    std::ranges::fill(x, 0.0);
    for (const ElementPtr& e : circuit.elements) e->resetState();
    needsRestamp = true;
    luValid = false;
    error.clear();
    nonConvergedSteps = 0;
}

void Sim::computeWireCurrents() {
    if (needsRebuild) return;
    for (const ElementPtr& e : circuit.elements)
        if (isWire(*e)) e->currentValue = 0;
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
