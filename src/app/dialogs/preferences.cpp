/*
 * Carries out each preference change. Every setter puts its clamped value into app.settings,
 * copies into app.sim what the simulation itself reads, and ends in the shared tail
 * settingChanged, which saves, refreshes the settings window and asks for a redraw. Theme and
 * accent first go through followSystemTheme, so the platform is told of the new palette before
 * anything is saved. A change that alters the circuit's equations only sets needsRestamp and does
 * not restamp here.
 */
#include "app/dialogs/preferences.h"

#include "app/app_state.h"
#include "app/dialogs/settings_window.h"
#include "app/layout.h"
#include "app/status_message.h"
#include "app/views/instrument_hooks.h"
#include "editor/placement.h"
#include "model/language_switch.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/theme.h"

#include <algorithm>

namespace kestrovale {

namespace {

// Everything that shows a preference follows it.
void settingChanged(App& app) {
    storeSettings(app);
    refreshSettingsWindow(app);
    requestRedraw(app);
}

// Basic mode offers no tool for an Extended kind; the palette tool returns to selection.
void putDownExtendedTool(App& app) {
    // SelectTool is left alone; any other tool whose number is not a Basic kind is dropped back to
    // selection.
    const int tool = app.editor.currentTool;
    if (app.settings.mode == ModeBasic && tool != SelectTool && !isBasicKind(tool))
        selectTool(app.editor, SelectTool);
}

void showModeNotice(App& app) {
    // Every placed element is checked, so that Basic mode can warn that Extended parts are still
    // in the circuit.
    const bool hasExtended = std::ranges::any_of(app.sim.circuit.elements,
                                                 [](const ElementPtr& e) { return !isBasicKind(e->kind); });
    if (app.settings.mode != ModeBasic)
        showStatus(app, pick("Extended mode – all components are available.",
                             "Režim Extended – dostupné sú všetky súčiastky."));
    else if (hasExtended)
        showStatus(app, pick("Basic mode – the circuit contains Extended components; they still work.",
                             "Režim Basic – obvod obsahuje súčiastky z režimu Extended, stále fungujú."));
    else
        showStatus(app, pick("Basic mode – measuring electric circuits.",
                             "Režim Basic – meranie elektrických obvodov."));
}

void followTheme(App& app) {
    // The theme is applied before settingChanged, so what gets saved and refreshed already matches
    // what is shown.
    followSystemTheme(app, app.platform->systemTheme());
    settingChanged(app);
}

} // namespace

void storeSettings(const App& app) {
    if (!app.selfCheck && app.settingsStore) saveSettings(app.settings, *app.settingsStore);
}

void setLanguage(App& app, int language) {
    // Nothing is saved, laid out or announced when the switch reports false.
    if (!switchModelLanguage(language, app.sim.circuit.elements)) return;
    // The language actually in force is stored, not the raw argument.
    app.settings.language = currentLanguage;
    // The ghost under the mouse is made again, with texts of the new language.
    app.editor.previewElement.reset();
    layoutWindow(app);
    storeSettings(app);
    // Rebuilt rather than refreshed, because every text in the settings window changes.
    rebuildSettingsWindow(app);
    showStatus(app, pick("Language: English", "Jazyk: slovenčina"));
    requestRedraw(app);
}

void setMode(App& app, int mode) {
    app.settings.mode = std::clamp(mode, int(ModeBasic), int(ModeExtended));
    // Runs before settingChanged, so the window is refreshed with the tool already put down.
    putDownExtendedTool(app);
    settingChanged(app);
    showModeNotice(app);
}

void followSystemTheme(App& app, const SystemTheme& systemTheme) {
    applyTheme(app.settings.theme, app.settings.accent, systemTheme);
    app.platform->themeChanged();
    requestRedraw(app);
}

void setTheme(App& app, int theme) {
    app.settings.theme = std::clamp(theme, int(ThemeSystem), int(ThemeLight));
    followTheme(app);
}

void setAccent(App& app, int accent) {
    app.settings.accent = std::clamp(accent, int(AccentSystem), int(AccentDefault));
    followTheme(app);
}

void setSymbols(App& app, int ansi) {
    // Only 0 gives IEC symbols; 1, 2 or -1 all give ANSI.
    app.settings.iecSymbols = ansi == 0;
    settingChanged(app);
}

void setWireColours(App& app, int colouring) {
    // For example, 5 becomes 2 (one colour) and -1 becomes 0 (by voltage).
    app.settings.wireColours = std::clamp(colouring, 0, 2);
    settingChanged(app);
}

void setRealMeasure(App& app, int real) {
    const bool on = real != 0;
    // Asking for the mode already in force neither restamps nor shows the notice.
    if (on == app.settings.realMeasurement) return;
    app.settings.realMeasurement = on;
    // The simulation keeps its own copy, and the meters' internal resistances change the
    // equations, hence the restamp.
    app.sim.realMeasurement = on;
    app.sim.needsRestamp = true;
    showStatus(
        app, on ? pick("Real measurement: set the internal resistance of a voltmeter, ammeter or battery by "
                       "double-clicking it (0 = ideal).",
                       "Reálne meranie: vnútorný odpor voltmetra, ampérmetra a batérie zadajte dvojklikom na "
                       "súčiastku (0 = ideálny).")
                : pick("Ideal measurement: instruments do not affect the circuit.",
                       "Ideálne meranie: prístroje neovplyvňujú obvod."));
    settingChanged(app);
}

void setDisplaySwitch(App& app, DisplaySwitch which, bool on) {
    switch (which) {
    case DisplaySwitch::Values:
        app.settings.showValues = on;
        break;
    case DisplaySwitch::CurrentDots:
        app.settings.currentDots = on;
        break;
    case DisplaySwitch::MeterPanel:
        app.settings.meterPanel = on;
        break;
    }
    settingChanged(app);
}

void restoreDefaultSettings(App& app) {
    Settings defaults;
    defaults.language = app.settings.language; // switched below, with its notice
    // This is checked before the settings are replaced; a restamp is asked for only when real
    // measurement was on.
    if (app.settings.realMeasurement) app.sim.needsRestamp = true;
    app.settings = defaults;
    app.sim.realMeasurement = defaults.realMeasurement;
    putDownExtendedTool(app);
    // The defaults' theme is applied at once against the current system theme.
    followSystemTheme(app, app.platform->systemTheme());
    // The language in defaults equals the old one, so this does its work only when the user's own
    // language differs. The store and rebuild below run either way.
    setLanguage(app, defaultLanguage(app.platform->userSpeaksSlovakOrCzech()));
    storeSettings(app);
    rebuildSettingsWindow(app);
    requestRedraw(app);
}

void applySimulationSetting(App& app, SimulationSetting setting, double value) {
    if (setting == SimulationSetting::TimeStep) {
        // For example, 1 becomes 0.1 and 0 becomes 1e-9.
        app.sim.dt = std::clamp(value, shortestTimeStep, longestTimeStep);
        // The companions of capacitors and inductors depend on the step.
        app.sim.needsRestamp = true;
        // Samples recorded at the old step would not fit the new one.
        clearScopeSamples(app);
    } else {
        // A negative value becomes 0, the automatic range. Unlike the setters above, nothing is
        // stored.
        app.voltageColourRange = std::max(value, 0.0);
    }
    refreshSettingsWindow(app);
    requestRedraw(app);
}

} // namespace kestrovale
