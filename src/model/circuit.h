#pragma once

#include "model/element.h"

namespace kestrovale {

// The schematic: its elements in document order and the counter that hands out their ids.
struct Circuit {
    ElementList elements;
    // The id the counter hands out next. It stays above every id present; past the largest int
    // the counter has run out (a file held that id) and free ids are reused instead.
    long long nextElementId = 1;

    // Gives the element a fresh id and appends it.
    Element& add(ElementPtr element);
    // An id that no element has; every new or pasted element takes its id from here.
    int takeNextId();
    // After elements were read with the ids a file gave them: the counter continues above them.
    void continueIdsAfterLargest();
    // The first element with this id, or null.
    Element* findById(int id) const;
    // The largest id present, or 0 for an empty circuit.
    int largestId() const;
};

} // namespace kestrovale
