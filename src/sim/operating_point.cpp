// The operating point of the frequency response: the circuit at direct current, solved in the
// simulator's own storage by the Newton iteration and settling of a step, and handed back with
// the simulation left as it was.

#include "sim/sim.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

void Element::stampOperatingPoint(Sim& sim) {
    stampStatic(sim);
    stampStep(sim);
}

// Both stages at once: the static part and the sources' values. The live static matrix is gone
// afterwards, so the next step assembles it again.
void Sim::stampOperatingPointSystem() {
    beginStaticMatrix();
    std::ranges::fill(stepRhs, 0.0);
    stepRhsClear = false;
    rhsTarget = stepRhs.data();
    for (Element* e : workingElements)
        e->stampOperatingPoint(*this);
    rhsTarget = nullptr;
    addFloatingNodeConductance();
    matrixTarget = nullptr;
    sparseStamping = false;
    forgetFactors();
}

Sim::OperatingPoint Sim::solveOperatingPoint() {
    if (needsRebuild) build();
    OperatingPoint result;
    if (size == 0) return result;
    const std::vector<double> live = x;
    const bool liveEdge = sourceEdge;
    const bool liveConverged = converged; // the readings of non-linear parts depend on it
    seedLimiting(); // from the live solution, Newton's starting point
    predictorReady = false; // a direct-current solution lies on no waveform to extrapolate
    stampOperatingPointSystem();
    switch (solvePart(true)) {
    case Outcome::Converged:
        break;
    case Outcome::NotConverged:
        result.outcome = OperatingPoint::Outcome::NotConverged;
        break;
    case Outcome::Singular:
        result.outcome = OperatingPoint::Outcome::Singular;
        break;
    }
    if (result.outcome == OperatingPoint::Outcome::Converged &&
        !std::ranges::all_of(x, [](double v) { return std::isfinite(v); }))
        result.outcome = OperatingPoint::Outcome::NotFinite;
    result.x = x;

    x = live;
    sourceEdge = liveEdge;
    converged = liveConverged;
    seedLimiting();
    needsRestamp = true;
    forgetFactors();
    return result;
}

} // namespace kestrovale
