#pragma once
// The instruments in the window: the oscilloscope strip and its traces, the meter panel and the
// element tooltip on the canvas, and the pictures of the strip and the two views of results.

#include "render/png_export.h"

#include <optional>
#include <vector>

namespace kestrovale {

struct App;
class Gfx;
struct ScopeRequest;

// A trace of the one selected element's quantity; the strip shows. A seventh trace is refused
// with a warning.
void addTraceOfSelection(App& app, int quantity);
// The traces a loaded document lists, with the same limit, and no samples yet.
void addDocumentTraces(App& app, const std::vector<ScopeRequest>& traces);
// One step along the time base (−1 shorter, +1 longer); the samples start over.
void stepTimeBase(App& app, int delta);
void setScopeVisible(App& app, bool visible);
// Finds every trace's element again and drops the traces of deleted elements.
void refreshTraces(App& app);
// After a successful step of the window's simulation.
void sampleScope(App& app);

void scopeStripPress(App& app, int x, int y);
// Whether the meter panel is drawn: the setting is on and the circuit has a meter.
bool meterPanelShown(const App& app);
void meterPanelPress(App& app, int x, int y, bool doubleClick);

void paintScopeStrip(App& app, Gfx& gfx);
// The meter panel, then the tooltip of the element the pointer rests on (never over the panel).
void paintCanvasInstruments(App& app, Gfx& gfx);

// The strip, the Waveforms view or the frequency response's view as a picture at twice the
// window's scale; nothing while it is hidden.
std::optional<Picture> scopePicture(App& app);
std::optional<Picture> waveformsPicture(const App& app);
std::optional<Picture> responsePicture(const App& app);

} // namespace kestrovale
