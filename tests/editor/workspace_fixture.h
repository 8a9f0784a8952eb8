#pragma once
// The editor's operations on a bare circuit: a simulator, an editor state and a view of
// 20 px per unit with grid (0, 0) at the client origin.

#include "editor/editor_state.h"
#include "editor/placement.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

namespace kestrovale::test {

class WorkspaceTest : public testing::Test {
  protected:
    Sim sim;
    EditorState editor;
    View view{20, 0, 0};
    bool modified = false;
    std::uint64_t edits = 0;
    Workspace ws{sim, editor, view, 1, modified, edits};

    Element& add(int kind, IntPoint a, IntPoint b = {}) {
        return sim.circuit.add(elementBetween(kind, a, b));
    }

    std::vector<std::pair<IntPoint, IntPoint>> wires() const {
        std::vector<std::pair<IntPoint, IntPoint>> found;
        for (const ElementPtr& e : sim.circuit.elements)
            if (e->kind == KindWire) found.push_back({{e->x1, e->y1}, {e->x2, e->y2}});
        return found;
    }
};

} // namespace kestrovale::test
