#pragma once

#include "model/element.h"

namespace kestrovale {

// The schematic: its elements in document order and the next id to hand out.
struct Circuit {
    ElementList elements;
    int nextElementId = 1;

    // Gives the element the next id and appends it.
    Element& add(ElementPtr element);
    // The first element with this id, or null.
    Element* findById(int id) const;
    // The largest id present, or 0 for an empty circuit.
    int largestId() const;
};

} // namespace kestrovale
