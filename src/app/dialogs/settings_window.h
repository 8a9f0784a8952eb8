#pragma once
// The settings window without the widgets: its rows with their texts, values and places, and
// what each control does. Lists and check boxes apply at once; the edit fields apply when they
// lose the focus and when the window closes. The platform shows a SettingsForm, hands the
// user's actions to the functions below and is told when to rewrite or rebuild the controls.

#include "app/dialogs/dialog_rect.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

struct App;

// The controls' identities, as the window numbers them.
enum SettingsControlId : int {
    SettingLanguage = 3000,
    SettingMode = 3001,
    SettingTheme = 3002,
    SettingAccent = 3003,
    SettingSymbols = 3004,
    SettingTimeStep = 3005,
    SettingVoltageRange = 3006,
    SettingMeasurement = 3007,
    SettingWireColours = 3008,
    SettingWaveformTime = 3009,
    SettingValues = 3010,
    SettingCurrentDots = 3011,
    SettingMeterPanel = 3013,
    SettingResponseFrom = 3014,
    SettingResponseTo = 3015,
    SettingResponsePoints = 3016,
    SettingsDefaults = 3020,
    SettingsHint = 3101,
};

enum class SettingsControl { Section, List, Check, Edit, Hint };

struct SettingsRow {
    SettingsControl control = SettingsControl::Section;
    int id = 0; // none for a section header
    std::string label;
    std::vector<std::string> choices; // a list's entries
    int selected = 0;                 // a list's entry
    bool checked = false;
    std::string text;       // an edit field's value
    DialogRect labelRect;   // caption, section title, a check box's label or the hint
    DialogRect controlRect; // list, edit field or the check box itself
};

struct SettingsForm {
    std::string title;
    std::string defaultsText;
    std::string closeText;
    std::vector<SettingsRow> rows;
    DialogRect defaultsRect;
    DialogRect closeRect;
    ScrollBand band; // the rows, above the buttons
    int width = 0;   // client size
    int height = 0;
    int sectionFontPixels = 15;
    int controlFontPixels = 14;
};

// The rows with the current values, texts in the current language, at the interface scale. A
// window taller than the App's limit for owned windows draws its rows closer together, and
// scrolls them when even that is too tall.
SettingsForm buildSettingsForm(const App& app);
// What an edit field shows: the value at three digits with its unit ("5 µs", "0 V").
std::string settingsEditText(const App& app, int id);

// Shows the window, or brings it to the front; never in the self-check.
void openSettingsWindow(App& app);
// Closes it as its Close button does.
void closeSettingsWindow(App& app);
// Called by the platform once the window is gone.
void settingsWindowClosed(App& app);
// The window rewrites its values (a field with the keyboard focus keeps what is typed in it)…
void refreshSettingsWindow(App& app);
// … or creates its controls anew, in another language, where it stands.
void rebuildSettingsWindow(App& app);

// A list entry chosen.
void chooseSetting(App& app, int id, int index);
// A check box clicked, or its label.
void checkSetting(App& app, int id, bool on);
// An edit field left (or the window closed): a number that parses and differs from the current
// value is applied; the fields are then rewritten from the current values, so a text that does
// not parse shows the value again.
void editSetting(App& app, int id, std::string_view text);

} // namespace kestrovale
