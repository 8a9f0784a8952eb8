#pragma once
// Changing a preference while the program runs: each operation clamps its argument, applies it
// at once, saves all the preferences, refreshes the settings window when it is open and asks for
// a repaint. The menus, the mode switch and the settings window all come here.

namespace kestrovale {

struct App;
struct SystemTheme;

// Saves the preferences, except in the self-check mode or without a store.
void storeSettings(const App& app);

// Slovak (0, and below) or English (1, and above). Designators and note texts that are phrases of
// the translation table follow; the window is laid out again and the change announced. Asking
// for the language in force does nothing at all.
void setLanguage(App& app, int language);
// Basic (0) or Extended (1, and anything above). Elements already placed keep working.
void setMode(App& app, int mode);
// 0 same as the system, 1 dark, 2 light (and above).
void setTheme(App& app, int theme);
// The theme and accent the settings ask for, taken from the system where they say so. Runs at
// start and again whenever the desktop's theme or palette changes.
void followSystemTheme(App& app, const SystemTheme& systemTheme);
// 0 the system's accent, 1 the default blue (and above).
void setAccent(App& app, int accent);
// 0 IEC symbols, anything else ANSI.
void setSymbols(App& app, int ansi);
// 0 by voltage, 1 by node, 2 one colour (and above).
void setWireColours(App& app, int colouring);
// 0 ideal, anything else real measurement: meters and batteries get their internal resistance.
void setRealMeasure(App& app, int real);

enum class DisplaySwitch { Values, CurrentDots, MeterPanel };
void setDisplaySwitch(App& app, DisplaySwitch which, bool on);

// The settings window's "Defaults": every preference as on a first start, the language the
// user's own.
void restoreDefaultSettings(App& app);

// The two simulation settings of the settings window. They are no preferences: the time step
// belongs to the circuit and the voltage colour range to this run.
enum class SimulationSetting { TimeStep, VoltageRange };
constexpr double shortestTimeStep = 1e-9;
constexpr double longestTimeStep = 0.1;
// The time step is clamped to 1 ns … 0.1 s and the oscilloscope starts recording afresh; the
// voltage range is 0 (automatic) or more.
void applySimulationSetting(App& app, SimulationSetting setting, double value);

} // namespace kestrovale
