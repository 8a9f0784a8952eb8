/*
 * Builds the settings window's SettingsForm and routes its controls' actions to the App. RowLayout
 * places rows top to bottom by advancing one y cursor, and buttons() then sizes the window and
 * fits the scroll band; buildSettingsForm lays everything out with regular spacing and redoes it
 * compact when that scrolls. Lists go through chooseSetting's table, check boxes through
 * checkSetting, and edit fields through editSetting, which parses, applies through applyEdit and
 * always refreshes so the fields show the current values. The open and close functions keep
 * app.settingsWindowOpen, which gates every refresh and rebuild.
 */
#include "app/dialogs/settings_window.h"

#include "app/app_state.h"
#include "app/dialogs/preferences.h"
#include "app/files/open_document.h"
#include "app/views/instrument_hooks.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <cmath>
#include <utility>

namespace kestrovale {

namespace {

// The window's sizes at 96 dpi.
constexpr float clientWidth = 560;
// Every size here passes through scaledPixels at the interface scale before it is used.
constexpr float margin = 24;
constexpr float firstRowY = 20;
constexpr float labelWidth = 190;
constexpr float labelGap = 12;
constexpr float buttonWidth = 130;
constexpr float buttonHeight = 32;
constexpr float buttonGap = 10;
// Rows keep at least this much in view when the window must scroll.
constexpr float minimumViewport = 200;

// How far each kind of row advances. A screen too low for the window takes the compact set
// before the rows scroll.
struct RowSpacing {
    float section;
    float captioned;
    float check;
    float hint;
};
// A captioned row advances 40 in the regular set and 34 in the compact one, before scaling.
constexpr RowSpacing regularRows{30, 40, 34, 48};
constexpr RowSpacing compactRows{26, 34, 28, 42};

// Lays the rows out top to bottom in the order they are added.
class RowLayout {
  public:
    // Reads form.width, so the width must be set before a RowLayout is made. At the 96 dpi sizes
    // the inner width is 560 − 2·24 = 512.
    RowLayout(SettingsForm& form, float uiScale, const RowSpacing& spacing)
        : form(form), s(uiScale), spacing(spacing) {
        left = px(margin);
        inner = form.width - 2 * left;
        y = px(firstRowY);
    }

    int px(float pixels) const { return scaledPixels(pixels, s); }

    // A section title is 22 high, spans the inner width and carries id 0.
    void section(std::string title) {
        SettingsRow& row = add(SettingsControl::Section, 0, std::move(title));
        row.labelRect = {left, y, inner, px(22)};
        y += px(spacing.section);
    }

    SettingsRow& list(int id, std::string label, std::vector<std::string> choices, int selected) {
        SettingsRow& row = captioned(SettingsControl::List, id, std::move(label));
        row.choices = std::move(choices);
        row.selected = selected;
        return row;
    }

    void edit(int id, std::string label, std::string text) {
        captioned(SettingsControl::Edit, id, std::move(label)).text = std::move(text);
    }

    // The box is 18 square and its label starts 26 to its right, so clicking the label can reach
    // checkSetting too.
    void check(int id, std::string label, bool checked) {
        SettingsRow& row = add(SettingsControl::Check, id, std::move(label));
        row.checked = checked;
        const int box = px(18), after = box + px(8);
        row.controlRect = {left, y, box, box};
        row.labelRect = {left + after, y, inner - after, box};
        y += px(spacing.check);
    }

    // The hint gets a fixed 40-high label, enough for wrapped lines, and the SettingsHint id.
    void hint(std::string text) {
        add(SettingsControl::Hint, SettingsHint, std::move(text)).labelRect = {left, y, inner, px(40)};
        y += px(spacing.hint);
    }

    // The buttons under the rows; when the window is taller than `heightLimit`, the rows scroll
    // above them.
    void buttons(int heightLimit) {
        // Must come last: it reads the final y. The window's height adds the buttons and a bottom
        // margin equal to the side margin; the Close rect is placed at the rows' end through
        // band.below, and Defaults sits one gap to its left.
        const int bw = px(buttonWidth), bh = px(buttonHeight);
        form.height = y + bh + left;
        form.band = fitScrollBand(form.height, y, heightLimit, px(minimumViewport));
        form.closeRect = form.band.below({form.width - left - bw, y, bw, bh});
        form.defaultsRect = {form.closeRect.x - px(buttonGap) - bw, form.closeRect.y, bw, bh};
    }

  private:
    SettingsForm& form;
    float s;
    RowSpacing spacing;
    int left = 0;
    int inner = 0;
    int y = 0;

    // The returned reference points into form.rows and is valid only until the next add, since
    // emplace_back may reallocate; every caller finishes with its row first.
    SettingsRow& add(SettingsControl control, int id, std::string label) {
        SettingsRow& row = form.rows.emplace_back();
        row.control = control;
        row.id = id;
        row.label = std::move(label);
        return row;
    }

    // At 96 dpi the control starts at 24 + 190 + 12 = 226 and is 560 − 24 − 226 = 310 wide.
    SettingsRow& captioned(SettingsControl control, int id, std::string label) {
        SettingsRow& row = add(control, id, std::move(label));
        const int height = px(30), controlX = left + px(labelWidth) + px(labelGap);
        row.labelRect = {left, y, px(labelWidth), height};
        row.controlRect = {controlX, y, form.width - left - controlX, height};
        y += px(spacing.captioned);
        return row;
    }
};

// The frequency response's sweep with one of its three fields edited, when it still makes sense;
// it is saved with the circuit.
bool applySweepEdit(App& app, int id, double value) {
    // Edits a copy so a rejected sweep changes nothing. Points per decade are clamped to 0…1e6 and
    // rounded: 2.6 gives 3 and -5 gives 0. The circuit is marked modified only once sweepProblem
    // finds nothing and setResponseSweep accepts.
    ResponseSweep sweep = app.responseSweep;
    if (id == SettingResponseFrom) sweep.from = value;
    if (id == SettingResponseTo) sweep.to = value;
    if (id == SettingResponsePoints) sweep.pointsPerDecade = int(std::lround(std::clamp(value, 0.0, 1e6)));
    if (sweepProblem(sweep) || !setResponseSweep(app, sweep)) return false;
    markModified(app);
    return true;
}

// Applies an edited number; true when it changed something.
bool applyEdit(App& app, int id, double value) {
    // Time step and voltage range compare exactly, so retyping the same value is no change. A
    // waveform time of zero or less is ignored, and one within 1e-15 of the current time counts as
    // unchanged; unlike the others it does not mark the circuit modified.
    switch (id) {
    case SettingTimeStep:
        if (value == app.sim.dt) return false;
        applySimulationSetting(app, SimulationSetting::TimeStep, value);
        markModified(app);
        return true;
    case SettingVoltageRange:
        if (value == app.voltageColourRange) return false;
        applySimulationSetting(app, SimulationSetting::VoltageRange, value);
        markModified(app);
        return true;
    case SettingWaveformTime:
        if (value <= 0 || std::abs(value - currentWaveformTime(app)) <= 1e-15) return false;
        app.waveformTime = value;
        return true;
    case SettingResponseFrom:
    case SettingResponseTo:
    case SettingResponsePoints:
        return applySweepEdit(app, id, value);
    default:
        return false;
    }
}

} // namespace

// The text editSetting compares the field against; points per decade show as a plain integer, and
// an unknown id gives an empty text.
std::string settingsEditText(const App& app, int id) {
    switch (id) {
    case SettingTimeStep:
        return formatQuantity(app.sim.dt, "s", 3);
    case SettingWaveformTime:
        return formatQuantity(currentWaveformTime(app), "s", 3);
    case SettingVoltageRange:
        return formatQuantity(app.voltageColourRange, "V", 3);
    case SettingResponseFrom:
        return formatQuantity(app.responseSweep.from, "Hz", 3);
    case SettingResponseTo:
        return formatQuantity(app.responseSweep.to, "Hz", 3);
    case SettingResponsePoints:
        return std::to_string(app.responseSweep.pointsPerDecade);
    default:
        return {};
    }
}

namespace {

// Rows appear in the order of these calls. form.width is set before the RowLayout, whose
// constructor reads it.
SettingsForm layoutSettingsForm(const App& app, const RowSpacing& spacing) {
    const Settings& s = app.settings;
    SettingsForm form;
    form.title = pick("Settings – Kestrovale", "Nastavenia – Kestrovale");
    form.defaultsText = pick("Defaults", "Predvolené");
    form.closeText = pick("Close", "Zavrieť");
    form.width = scaledPixels(clientWidth, app.uiScale);
    RowLayout rows(form, app.uiScale, spacing);
    form.sectionFontPixels = rows.px(15);
    form.controlFontPixels = rows.px(14);

    rows.section(pick("General", "Všeobecné"));
    rows.list(SettingLanguage, "Jazyk / Language", {"Slovenčina", "English"}, s.language);
    rows.list(SettingMode, pick("Mode", "Režim"),
              {pick("Basic – measuring electric circuits", "Basic – meranie elektrických obvodov"),
               pick("Extended – all components", "Extended – všetky súčiastky")},
              s.mode);
    rows.list(SettingMeasurement, pick("Measurement", "Meranie"),
              {pick("Ideal – meters do not affect the circuit", "Ideálne – prístroje neovplyvňujú obvod"),
               pick("Real – internal resistance of meters and battery",
                    "Reálne – vnútorný odpor prístrojov a batérie")},
              s.realMeasurement ? 1 : 0);

    rows.section(pick("Appearance", "Vzhľad"));
    rows.list(SettingTheme, pick("Colour theme", "Farebná téma"),
              {sameAsSystemLabel(), pick("Dark", "Tmavá"), pick("Light", "Svetlá")}, s.theme);
    rows.list(SettingAccent, pick("Accent colour", "Farba zvýraznenia"),
              {sameAsSystemLabel(), pick("Default blue", "Predvolená modrá")}, s.accent);
    rows.list(SettingWireColours, pick("Wire colours", "Farby vodičov"),
              {pick("By voltage", "Podľa napätia"),
               pick("By node – each node a different colour", "Podľa uzlov – každý uzol iná farba"),
               pick("Single colour", "Jednotná farba")},
              s.wireColours);
    rows.list(SettingSymbols, pick("Schematic symbols", "Schematické značky"),
              {pick("IEC / EN 60617 (Europe)", "IEC / STN EN 60617 (Európa)"), "ANSI (USA)"},
              s.iecSymbols ? 0 : 1);

    rows.section(pick("Circuit display", "Zobrazenie obvodu"));
    rows.check(SettingValues,
               pick("Show component values and designators", "Zobraziť hodnoty a označenia súčiastok"),
               s.showValues);
    rows.check(SettingCurrentDots,
               pick("Animate current flow (moving dots)", "Animovať tok prúdu (pohyblivé bodky)"),
               s.currentDots);
    rows.check(SettingMeterPanel,
               pick("Panel with voltmeter and ammeter readings", "Panel s údajmi voltmetrov a ampérmetrov"),
               s.meterPanel);

    rows.section(pick("Simulation", "Simulácia"));
    // Each field starts with settingsEditText, the very text that editSetting later treats as
    // untouched.
    for (const auto& [id, label] :
         {std::pair{SettingTimeStep, pick("Time step", "Časový krok")},
          std::pair{SettingWaveformTime, pick("Waveform time", "Čas priebehov")},
          std::pair{SettingVoltageRange, pick("Voltage colour range", "Rozsah farieb napätia")}})
        rows.edit(id, label, settingsEditText(app, id));
    rows.hint(
        pick("Smaller step = more accurate but slower. Waveform time = length of the graph in the Waveforms "
             "tab. Range 0 = automatic.",
             "Menší krok = presnejšie, ale pomalšie. Čas priebehov = dĺžka grafu na karte Priebehy. "
             "Rozsah 0 = automaticky."));

    rows.section(pick("Frequency response", "Frekvenčná charakteristika"));
    for (const auto& [id, label] :
         {std::pair{SettingResponseFrom, pick("From", "Od")}, std::pair{SettingResponseTo, pick("To", "Do")},
          std::pair{SettingResponsePoints, pick("Points per decade", "Bodov na dekádu")}})
        rows.edit(id, label, settingsEditText(app, id));
    rows.buttons(app.ownedWindowHeightLimit);
    return form;
}

} // namespace

SettingsForm buildSettingsForm(const App& app) {
    // The compact layout is used only when the regular one scrolls, and it may scroll as well.
    SettingsForm form = layoutSettingsForm(app, regularRows);
    return form.band.scrolls() ? layoutSettingsForm(app, compactRows) : form;
}

void openSettingsWindow(App& app) {
    // The flag records whether the platform actually showed the window.
    if (app.selfCheck) return;
    app.settingsWindowOpen = app.platform->showSettingsWindow(app);
}

void closeSettingsWindow(App& app) {
    // Does nothing when the window is not open.
    if (!app.settingsWindowOpen) return;
    app.platform->closeSettingsWindow();
    app.settingsWindowOpen = false;
}

void settingsWindowClosed(App& app) {
    // Clears the flag whichever way the window closed, then redraws.
    app.settingsWindowOpen = false;
    requestRedraw(app);
}

void refreshSettingsWindow(App& app) {
    // false: rewrite the values; true below: create the controls anew.
    if (app.settingsWindowOpen) app.platform->updateSettingsWindow(false);
}

void rebuildSettingsWindow(App& app) {
    if (app.settingsWindowOpen) app.platform->updateSettingsWindow(true);
}

void chooseSetting(App& app, int id, int index) {
    // An id missing from this table, such as an edit field's or a check box's, does nothing; the
    // index is passed to the setter as it came.
    constexpr struct {
        int id;
        void (*apply)(App&, int);
    } choices[] = {{SettingLanguage, setLanguage},       {SettingMode, setMode},
                   {SettingMeasurement, setRealMeasure}, {SettingTheme, setTheme},
                   {SettingAccent, setAccent},           {SettingWireColours, setWireColours},
                   {SettingSymbols, setSymbols}};
    for (const auto& choice : choices)
        if (choice.id == id) choice.apply(app, index);
}

void checkSetting(App& app, int id, bool on) {
    // Any other id is ignored.
    if (id == SettingValues)
        setDisplaySwitch(app, DisplaySwitch::Values, on);
    else if (id == SettingCurrentDots)
        setDisplaySwitch(app, DisplaySwitch::CurrentDots, on);
    else if (id == SettingMeterPanel)
        setDisplaySwitch(app, DisplaySwitch::MeterPanel, on);
}

void editSetting(App& app, int id, std::string_view text) {
    // A field that still shows the value as it was written has nothing new: read back at its
    // three digits it would round away a finer value nobody touched.
    double value = 0;
    // The conditions run in order: unchanged text stops before parsing, and
    // waveformSettingsChanged runs only when applyEdit reports a change. The refresh always runs,
    // so text that does not parse is replaced by the current value.
    if (text != settingsEditText(app, id) && parseValue(text, value) && applyEdit(app, id, value))
        waveformSettingsChanged(app);
    refreshSettingsWindow(app);
}

} // namespace kestrovale
