/*
 * Hands out element ids from a running counter while it lies in 1..INT_MAX. Once the counter has
 * passed INT_MAX, ids come from the smallest free positive id, found by sorting the present ids.
 * continueIdsAfterLargest() restarts the counter above whatever ids a file supplied.
 */
#include "model/circuit.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace kestrovale {

namespace {

// The smallest positive id missing from the circuit.
int smallestFreeId(const ElementList& elements) {
    std::vector<int> ids;
    ids.reserve(elements.size());
    for (const auto& e : elements)
        if (e->id > 0) ids.push_back(e->id);
    std::ranges::sort(ids);
    int candidate = 1;
    for (int id : ids) {
        // The ids are sorted and may repeat. For ids {1,2,2,4} the candidate goes 1→2→3, the
        // second 2 is skipped, and 4 stops the loop with 3.
        if (id > candidate) break;
        if (id == candidate) ++candidate;
    }
    return candidate;
}

} // namespace

Element& Circuit::add(ElementPtr element) {
    element->id = takeNextId();
    elements.push_back(std::move(element));
    return *elements.back();
}

int Circuit::takeNextId() {
    if (nextElementId >= 1 && nextElementId <= INT_MAX) return int(nextElementId++);
    return smallestFreeId(elements);
}

void Circuit::continueIdsAfterLargest() { nextElementId = std::max(1LL, (long long)largestId() + 1); }

Element* Circuit::findById(int id) const {
    for (const auto& e : elements)
        if (e->id == id) return e.get();
    return nullptr;
}

int Circuit::largestId() const {
    int largest = 0;
    for (const auto& e : elements) largest = std::max(largest, e->id);
    return largest;
}

} // namespace kestrovale
