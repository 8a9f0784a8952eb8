/*
 * Applies a mode change. The mode is clamped into range, a tool that Basic mode does not offer
 * falls back to selection, the settings are saved, and the status bar says what the mode means for
 * the current circuit.
 */
#include "app/preferences.h"

#include "app/app_state.h"
#include "editor/placement.h"
#include "model/translation.h"

#include <algorithm>

namespace kestrovale {

void storeSettings(const App& app) {
    if (!app.selfCheck && app.settingsStore) saveSettings(app.settings, *app.settingsStore);
}

void setMode(App& app, int mode) {
    // The clamp also turns any value below Basic into Basic, so every int maps to one of the two
    // modes.
    app.settings.mode = std::clamp(mode, int(ModeBasic), int(ModeExtended));
    const bool basic = app.settings.mode == ModeBasic;
    const int tool = app.editor.currentTool;
    // The select tool is kept in Basic mode even though it is not a component kind.
    if (basic && tool != SelectTool && !isBasicKind(tool)) selectTool(app.editor, SelectTool);
    storeSettings(app);
    const auto& elements = app.sim.circuit.elements;
    // Only the choice of message depends on this; the placed elements themselves are left as they
    // are.
    const bool hasExtended =
        std::ranges::any_of(elements, [](const ElementPtr& e) { return !isBasicKind(e->kind); });
    if (!basic)
        showStatus(app, pick("Extended mode – all components are available.",
                             "Režim Extended – dostupné sú všetky súčiastky."));
    else if (hasExtended)
        showStatus(app, pick("Basic mode – the circuit contains Extended components; they still work.",
                             "Režim Basic – obvod obsahuje súčiastky z režimu Extended, stále fungujú."));
    else
        showStatus(app, pick("Basic mode – measuring electric circuits.", "Režim Basic – meranie elektrických obvodov."));
    requestRedraw(app);
}

} // namespace kestrovale
