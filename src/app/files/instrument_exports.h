#pragma once
// The instruments' results as files: the oscilloscope strip and the Waveforms view as PNG images,
// and the Waveforms table as CSV. Each asks for the file, writes it and says how that went in the
// status line.

namespace kestrovale {

struct App;

void exportScopeImage(App& app);
void exportWaveformsImage(App& app);
void exportWaveformsCsv(App& app);

} // namespace kestrovale
