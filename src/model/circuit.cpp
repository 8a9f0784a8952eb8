#include "model/circuit.h"

#include <algorithm>

namespace kestrovale {

Element& Circuit::add(ElementPtr element) {
    element->id = nextElementId++;
    elements.push_back(std::move(element));
    return *elements.back();
}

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
