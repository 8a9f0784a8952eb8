#include "app/instrument_hooks.h"

namespace kestrovale {

// The oscilloscope strip does not record samples yet; its sample store fills this in.
void clearScopeSamples(App&) {}

// The Waveforms view keeps no computed curves in the App yet; its recomputation fills this in.
void waveformSettingsChanged(App&) {}

} // namespace kestrovale
