#include "app/app_state.h"

#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "editor/selection.h"

namespace kestrovale {

// Out of line: the header only names the computations the App may own.
App::App() = default;
App::~App() = default;

Element* elementAtPoint(const App& app, FloatPoint grid) {
    const ElementList& elements = app.sim.circuit.elements;
    // A move in flight changes places without counting an edit until it is put down.
    if (moveInFlight(app.editor)) return elementAt(elements, grid, app.view, app.uiScale);
    App::HitIndex& kept = app.hitIndex;
    if (!kept.index || kept.edits != app.circuitEdits || kept.elements != elements.size())
        kept = {app.circuitEdits, elements.size(), ElementIndex(elements)};
    return elementAt(elements, grid, app.view, app.uiScale, &*kept.index);
}

} // namespace kestrovale
