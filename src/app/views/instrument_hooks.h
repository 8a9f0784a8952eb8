#pragma once
// Where a change of the simulation settings reaches the instruments: the oscilloscope's recorded
// samples and the Waveforms view's computed curves both depend on the time step, the curves also
// on the waveform time.

namespace kestrovale {

struct App;

// The time step changed: samples recorded with the old step no longer line up on the time axis.
void clearScopeSamples(App& app);

// The time step or the waveform time changed: an open Waveforms view whose curves were computed
// with another span or step computes them again.
void waveformSettingsChanged(App& app);

} // namespace kestrovale
