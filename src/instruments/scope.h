#pragma once
// The oscilloscope: up to six element quantities sampled after simulation steps into fixed rings,
// and the strip below the canvas that draws them scrolling over ten divisions of the time base.

#include "io/document.h"
#include "model/geometry.h"
#include "render/color.h"

#include <string>
#include <vector>

namespace kestrovale {

class Element;
class Gfx;
class Sim;

// Samples kept per trace; they span the ten visible divisions.
constexpr int scopeRingSize = 1200;

struct ScopeTrace {
    int elementId = 0;
    int quantity = QuantityVoltage;
    Color color{};
    std::vector<float> values;        // a ring of scopeRingSize entries
    std::vector<float> times;         // the simulated time of each entry, s
    int writeIndex = 0;               // where the next sample goes
    int sampleCount = 0;              // valid entries, up to scopeRingSize
    Element* element = nullptr; // found again by refreshTraces; null once it is gone
    FloatRect legendBox{};            // of the last paint, for its removal cross
};

// What the last paint put where, for presses.
struct ScopeHitAreas {
    FloatRect minus{};
    FloatRect plus{};
    FloatRect clear{};
    FloatRect hide{};
    FloatRect plot{};
};

struct Oscilloscope {
    std::vector<ScopeTrace> traces; // in the order they were added
    double nextSampleTime = 0;      // s
    ScopeHitAreas areas;
};

enum class AddTraceResult { Added, AlreadyShown, Full };

// Adds a trace of the element's quantity in the first colour no trace uses. A trace of the same
// element and quantity stays as it is; a seventh is refused.
AddTraceResult addTrace(Oscilloscope& scope, const Sim& sim, int elementId, int quantity);
// "The oscilloscope shows at most 6 traces." in the interface language.
const char* scopeFullWarning();

// Forgets the samples, not the traces.
void clearSamples(Oscilloscope& scope);
void clearTraces(Oscilloscope& scope);
// Finds every trace's element again and drops the traces whose element is gone.
void refreshTraces(Oscilloscope& scope, const Sim& sim);
// After a successful step at `time`: one sample of every trace when the spacing of 1/1200 of ten
// divisions has passed since the last one. Writes in place, never allocates.
void sampleScope(Oscilloscope& scope, double time, double timePerDivision);

// "R1: U", the element's name when it has no designator, "?" once it is gone.
std::string traceName(const ScopeTrace& trace);
// The traces as a file lists them.
std::vector<ScopeRequest> scopeRequests(const Oscilloscope& scope);

// The shown stretch of time: ten divisions ending at the present, or at the tenth division while
// the run is younger than that.
struct ScopeWindow {
    double start = 0;
    double end = 0;
};
ScopeWindow scopeWindow(double time, double timePerDivision);

// A trace's vertical range from its lowest and highest visible values: a flat trace is opened
// around its value. `bottom`/`top` are what the legend shows; the plot adds 8 % on either side.
struct TraceRange {
    double bottom = 0;
    double top = 0;
    double plotBottom = 0;
    double plotTop = 0;
};
TraceRange traceRange(double lo, double hi);

// What the strip is painted from besides the oscilloscope.
struct ScopeView {
    FloatRect rect{};
    float uiScale = 1;
    float mouseX = -1e9f; // client pixels; far away when the pointer should not count
    float mouseY = -1e9f;
    double time = 0; // the simulator's
    double timePerDivision = 0.01;
    bool picture = false; // an exported picture: no buttons, no crosses
};

// Draws the strip and records its hit areas and legend boxes.
void paintScope(Gfx& gfx, Oscilloscope& scope, const ScopeView& view);

enum class ScopeAction { None, ShorterTimeBase, LongerTimeBase, Cleared, Hide, TraceRemoved };

// A left press at (x, y) by the rectangles of the last paint: clears or removes traces itself and
// says what else the press asks for.
ScopeAction scopePress(Oscilloscope& scope, float x, float y, float uiScale);

} // namespace kestrovale
