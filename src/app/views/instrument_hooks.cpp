/*
 * Clears the scope's recorded samples and asks for a redraw, and recomputes an open Waveforms view
 * only when its curves are no longer current.
 */
#include "app/views/instrument_hooks.h"

#include "app/app_state.h"
#include "app/views/waveforms_window.h"

namespace kestrovale {

void clearScopeSamples(App& app) {
    clearSamples(app.scope);
    requestRedraw(app);
}

void waveformSettingsChanged(App& app) {
    if (app.waveformsOpen && !waveformsCurrent(app)) recalculateWaveforms(app);
}

} // namespace kestrovale
