#pragma once
// The instruments' results as files: the oscilloscope strip, the Waveforms view and the frequency
// response's view as PNG images, and the tables of the two views as CSV. Each asks for the file,
// writes it and says how that went in the status line.

namespace kestrovale {

struct App;

void exportScopeImage(App& app);
void exportWaveformsImage(App& app);
void exportWaveformsCsv(App& app);
void exportResponseImage(App& app);
void exportResponseCsv(App& app);

} // namespace kestrovale
