/*
 * Tests the settings window form and the operations behind its rows. buildSettingsForm gives the
 * rows' order, texts, language and layout, closing the rows up and then scrolling them under a
 * height limit; editSetting, chooseSetting and checkSetting apply a row's input, save all
 * preferences and ask the platform to rewrite the window. setLanguage, setMode, setRealMeasure,
 * setTheme, setAccent and restoreDefaultSettings carry their own side effects, and the numbered
 * commands reach the same operations. The fixture saves into an in-memory store, starts in Basic
 * mode and resets the global palette when it ends.
 */
#include "app/dialogs/settings_window.h"

#include "app/commands.h"
#include "app/dialogs/preferences.h"
#include "app/editing_fixture.h"
#include "render/theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrovale {
namespace {

class SettingsWindow : public test::EditingTest {
  protected:
    test::MemoryStore store;

    // Tests start from Basic mode, so a switch to Extended is visible.
    SettingsWindow() {
        app.settingsStore = &store;
        app.settings.mode = ModeBasic;
    }
    // The palette is global and outlives the fixture; resetting it keeps a dark theme chosen in a
    // test from reaching later tests.
    ~SettingsWindow() override { setPalette(false); }

    // Finds a row by id; a missing id adds a failure and returns the first row so the caller can
    // go on.
    const SettingsRow& row(const SettingsForm& form, int id) {
        for (const SettingsRow& r : form.rows)
            if (r.id == id) return r;
        ADD_FAILURE() << "no row " << id;
        return form.rows.front();
    }
    // Builds a fresh form on each call, so the text is what the window would show after the last
    // edit.
    std::string field(int id) { return row(buildSettingsForm(app), id).text; }
};

TEST_F(SettingsWindow, RowsInTheirOrderAndLanguage) {
    // Every section row carries id 0; only the other rows' ids are used to look rows up.
    const int section = 0;
    const std::vector<std::pair<SettingsControl, int>> expected = {
        {SettingsControl::Section, section},          {SettingsControl::List, SettingLanguage},
        {SettingsControl::List, SettingMode},         {SettingsControl::List, SettingMeasurement},
        {SettingsControl::Section, section},          {SettingsControl::List, SettingTheme},
        {SettingsControl::List, SettingAccent},       {SettingsControl::List, SettingWireColours},
        {SettingsControl::List, SettingSymbols},      {SettingsControl::Section, section},
        {SettingsControl::Check, SettingValues},      {SettingsControl::Check, SettingCurrentDots},
        {SettingsControl::Check, SettingMeterPanel},  {SettingsControl::Section, section},
        {SettingsControl::Edit, SettingTimeStep},     {SettingsControl::Edit, SettingWaveformTime},
        {SettingsControl::Edit, SettingVoltageRange}, {SettingsControl::Hint, SettingsHint},
        {SettingsControl::Section, section},          {SettingsControl::Edit, SettingResponseFrom},
        {SettingsControl::Edit, SettingResponseTo},   {SettingsControl::Edit, SettingResponsePoints}};
    const SettingsForm form = buildSettingsForm(app);
    std::vector<std::pair<SettingsControl, int>> rows;
    for (const SettingsRow& r : form.rows)
        rows.emplace_back(r.control, r.id);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(form.title, "Settings – Kestrovale");
    EXPECT_EQ(row(form, SettingTheme).choices, (std::vector<std::string>{"Same as system", "Dark", "Light"}));
    EXPECT_EQ(row(form, SettingLanguage).label, "Jazyk / Language");
    // Defaults shown: time step 5 µs, voltage range 0 V, response from 1 Hz to 1 MHz in 50 points.
    EXPECT_EQ(row(form, SettingTimeStep).text, "5 µs");
    EXPECT_EQ(row(form, SettingWaveformTime).text, "100 ms") << "ten divisions of 10 ms while none is set";
    EXPECT_EQ(row(form, SettingVoltageRange).text, "0 V");
    EXPECT_EQ(row(form, SettingResponseFrom).text, "1 Hz");
    EXPECT_EQ(row(form, SettingResponseTo).text, "1 MHz");
    EXPECT_EQ(row(form, SettingResponsePoints).text, "50");

    // Within this scope the form is built in Slovak: title, choices and the close button text
    // follow.
    test::LanguageScope slovak(Slovak);
    const SettingsForm sk = buildSettingsForm(app);
    EXPECT_EQ(sk.title, "Nastavenia – Kestrovale");
    EXPECT_EQ(row(sk, SettingTheme).choices.front(), "Podľa systému");
    EXPECT_EQ(row(sk, SettingSymbols).choices.front(), "IEC / STN EN 60617 (Európa)");
    EXPECT_EQ(sk.closeText, "Zavrieť");
}

TEST_F(SettingsWindow, LayoutColumnsAndButtons) {
    app.uiScale = 1.25f;
    const SettingsForm form = buildSettingsForm(app);
    // At scale 1.25 the side margins of 30 are 24 × 1.25; the control column starts a gap of 15
    // after the 238-wide label column and ends at the right margin.
    EXPECT_EQ(form.width, 700);
    const SettingsRow& mode = row(form, SettingMode);
    EXPECT_EQ(mode.labelRect.x, 30);
    EXPECT_EQ(mode.labelRect.width, 238);
    EXPECT_EQ(mode.controlRect.x, 30 + 238 + 15);
    EXPECT_EQ(mode.controlRect.x + mode.controlRect.width, 700 - 30);
    // The 18-pixel check box measures 22.5 at this scale and rounds to 23.
    EXPECT_EQ(row(form, SettingValues).controlRect.width, 23) << "an 18-pixel box";
    int bottom = 0;
    // Each row must start below the lower edge, label or control, of the row before it.
    for (const SettingsRow& r : form.rows) {
        EXPECT_GE(r.labelRect.y, bottom) << "rows never overlap: " << r.label;
        bottom = std::max(r.labelRect.y + r.labelRect.height, r.controlRect.y + r.controlRect.height);
    }
    EXPECT_GE(form.closeRect.y, bottom);
    EXPECT_EQ(form.closeRect.x + form.closeRect.width, 700 - 30);
    // The defaults button sits 163 + 13 to the left of the close button.
    EXPECT_EQ(form.closeRect.x - form.defaultsRect.x, 163 + 13);
    // The close button is 40 high and a margin of 30, 24 × 1.25, lies below it.
    EXPECT_EQ(form.height, form.closeRect.y + 40 + 30);
}

// The window fits the screen's work area: its rows close up first, then they scroll above the
// buttons. A 1366 × 768 laptop leaves about 700 pixels, where the rows scroll.
TEST_F(SettingsWindow, ALowScreenClosesTheRowsUpThenScrollsThem) {
    // With no limit or within 900 the rows keep their full spacing; within 800 they close up from
    // 40 to 34 pixels apart; within 700 and 500 they close up and also scroll; the 1.25 case
    // repeats 700 at a larger scale.
    const struct {
        float scale;
        int limit;
        bool compact, scrolls;
    } cases[] = {{1, 0, false, false},
                 {1, 900, false, false},
                 {1, 800, true, false},
                 {1, 700, true, true},
                 {1, 500, true, true},
                 {1.25f, 700, true, true}};
    for (const auto& c : cases) {
        app.uiScale = c.scale;
        app.ownedWindowHeightLimit = c.limit;
        const SettingsForm form = buildSettingsForm(app);
        const std::string where = std::to_string(c.scale) + " within " + std::to_string(c.limit);
        EXPECT_EQ(form.band.scrolls(), c.scrolls) << where;
        if (c.limit > 0) {
            EXPECT_LE(form.height, c.limit) << where;
        }
        EXPECT_EQ(row(form, SettingMode).labelRect.y - row(form, SettingLanguage).labelRect.y,
                  scaledPixels(c.compact ? 34 : 40, c.scale))
            << where;
        // Close sits right under the viewport when the rows scroll and right under the band
        // otherwise, followed by a scaled margin of 24.
        EXPECT_EQ(form.closeRect.y, form.band.scrolls() ? form.band.viewport : form.band.bottom) << where;
        EXPECT_EQ(form.closeRect.y + form.closeRect.height + scaledPixels(24, c.scale), form.height) << where;
        // Even rows scrolled out of view lie inside the band.
        for (const SettingsRow& r : form.rows)
            EXPECT_LE(r.labelRect.y + r.labelRect.height, form.band.bottom) << where << ": " << r.label;
    }
}

TEST_F(SettingsWindow, EditFieldsApplyWhatParsesAndShowTheValueAgain) {
    // Worked: "1" means 1 s and is clamped to 0.1; "1p" is raised to 1e-9; "abc" is refused, so 5
    // µs stays and shows again. The voltage range clamps -3 to 0 and still counts as a change.
    // None of the waveform time edits marks the document modified, and "0" or "100m" leave
    // waveformTime at 0, shown as the 100 ms default.
    const struct {
        int id;
        const char* typed;
        double dt, range, waveformTime;
        const char* shown;
        bool modified;
    } cases[] = {
        {SettingTimeStep, "2m", 0.002, 0, 0, "2 ms", true},
        {SettingTimeStep, "1", 0.1, 0, 0, "100 ms", true},
        {SettingTimeStep, "1p", 1e-9, 0, 0, "1 ns", true},
        {SettingTimeStep, "abc", 5e-6, 0, 0, "5 µs", false},
        {SettingVoltageRange, "12", 5e-6, 12, 0, "12 V", true},
        {SettingVoltageRange, "-3", 5e-6, 0, 0, "0 V", true},
        {SettingWaveformTime, "2", 5e-6, 0, 2, "2 s", false},
        {SettingWaveformTime, "0", 5e-6, 0, 0, "100 ms", false},
        {SettingWaveformTime, "100m", 5e-6, 0, 0, "100 ms", false},
    };
    for (const auto& c : cases) {
        // Each case starts from the same state so its effects can be read off alone.
        app.sim.dt = 5e-6;
        app.voltageColourRange = 0;
        app.waveformTime = 0;
        app.document.modified = false;
        app.settingsWindowOpen = true;
        app.sim.needsRestamp = false;
        platform.settingsUpdates.clear();
        editSetting(app, c.id, c.typed);
        EXPECT_DOUBLE_EQ(app.sim.dt, c.dt) << c.typed;
        EXPECT_DOUBLE_EQ(app.voltageColourRange, c.range) << c.typed;
        EXPECT_DOUBLE_EQ(app.waveformTime, c.waveformTime) << c.typed;
        EXPECT_EQ(field(c.id), c.shown) << c.typed;
        EXPECT_EQ(app.document.modified, c.modified) << c.typed;
        // Only a time step that actually changed asks for a restamp.
        EXPECT_EQ(app.sim.needsRestamp, c.id == SettingTimeStep && c.modified) << c.typed;
        EXPECT_FALSE(platform.settingsUpdates.empty()) << "the fields are rewritten";
    }
}

TEST_F(SettingsWindow, AFieldLeftAsItWasShownKeepsAFinerValue) {
    app.sim.dt = 1.23456e-6;
    // The field shows dt in its display form; submitting that text unchanged keeps the finer value
    // and marks nothing modified.
    editSetting(app, SettingTimeStep, field(SettingTimeStep));
    EXPECT_EQ(app.sim.dt, 1.23456e-6);
    EXPECT_FALSE(app.document.modified);
}

TEST_F(SettingsWindow, ListsAndCheckBoxesApplyAndSaveAtOnce) {
    test::LanguageScope language(English);
    // Each lambda applies one row through the comma operator, then returns whether the app took
    // the new value; the language case runs last and switches to Slovak.
    const std::function<bool()> cases[] = {
        [&] { return chooseSetting(app, SettingMode, 1), app.settings.mode == ModeExtended; },
        [&] { return chooseSetting(app, SettingMeasurement, 1), app.sim.realMeasurement; },
        [&] { return chooseSetting(app, SettingTheme, 1), app.settings.theme == 1 && darkTheme(); },
        [&] { return chooseSetting(app, SettingAccent, 1), app.settings.accent == 1; },
        [&] { return chooseSetting(app, SettingWireColours, 1), app.settings.wireColours == 1; },
        [&] { return chooseSetting(app, SettingSymbols, 1), !app.settings.iecSymbols; },
        [&] { return checkSetting(app, SettingValues, false), !app.settings.showValues; },
        [&] { return checkSetting(app, SettingCurrentDots, false), !app.settings.currentDots; },
        [&] { return checkSetting(app, SettingMeterPanel, false), !app.settings.meterPanel; },
        [&] { return chooseSetting(app, SettingLanguage, 0), currentLanguage == Slovak; },
    };
    app.settingsWindowOpen = true;
    int i = 0;
    for (const auto& apply : cases) {
        store.values.clear();
        platform.settingsUpdates.clear();
        EXPECT_TRUE(apply()) << "case " << i;
        // Every change saves all eleven preferences and refreshes the window.
        EXPECT_EQ(store.values.size(), 11u) << "case " << i;
        EXPECT_FALSE(platform.settingsUpdates.empty()) << "case " << i;
        ++i;
    }
    // Every preference survives a restart.
    EXPECT_EQ(loadSettings(store, false), app.settings);
}

TEST_F(SettingsWindow, LanguageSwitchRetranslatesRelaysAndAnnounces) {
    test::LanguageScope language(English);
    // The texts Label and Output are translated; my own words matches no translated text and must
    // stay as it is.
    load(
        "TEXT 0 0 0 0 0 0 1 \"\" text=\"Label\"\nPROBE 4 0 4 -2 0 0 2 \"Output\"\nR 0 5 4 5 0 0 3 \"Label\"\n"
        "TEXT 10 0 0 0 0 0 4 \"\" text=\"my own words\"\n");
    app.editor.currentTool = KindResistor;
    // A tool preview exists before the switch so the test can see it dropped.
    positionPreview(app.editor);
    app.settingsWindowOpen = true;
    // Areas are zeroed so a new layout shows up as a positive canvas width.
    app.areas = {};

    // From English, -1 ends in Slovak; further down, 7 from Slovak ends in English.
    setLanguage(app, -1);
    EXPECT_EQ(currentLanguage, Slovak);
    EXPECT_EQ(elements()[0]->props[0].text, "Popis");
    EXPECT_EQ(elements()[1]->label, "Výstup");
    EXPECT_EQ(elements()[2]->label, "Popis") << "a user's label equal to a table text follows too";
    EXPECT_EQ(elements()[3]->props[0].text, "my own words");
    EXPECT_FALSE(app.editor.previewElement);
    EXPECT_GT(app.areas.canvas.right, 0) << "the window is laid out again";
    EXPECT_EQ(store.values["Language"], 0);
    // One window update, true, the rebuild the message names.
    EXPECT_EQ(platform.settingsUpdates, std::vector<bool>{true}) << "the settings window is rebuilt";
    EXPECT_EQ(app.status.text, "Jazyk: slovenčina");

    setLanguage(app, 7);
    EXPECT_EQ(currentLanguage, English);
    EXPECT_EQ(app.status.text, "Language: English");

    app.status.text.clear();
    store.values.clear();
    // Choosing the language already in force does nothing: no status and no write.
    setLanguage(app, 1);
    EXPECT_TRUE(app.status.text.empty()) << "the language in force: nothing at all";
    EXPECT_TRUE(store.values.empty());
}

TEST_F(SettingsWindow, ModeChangeSaysWhatTheModeOffers) {
    const struct {
        const char* circuit;
        int mode;
        const char* message;
    } cases[] = {
        {"", ModeExtended, "Extended mode – all components are available."},
        {"OA 0 0 0 0 0 0 1 \"OA1\"\n", ModeBasic,
         "Basic mode – the circuit contains Extended components; they still work."},
        {"R 0 0 4 0 0 0 1 \"R1\"\n", ModeBasic, "Basic mode – measuring electric circuits."},
    };
    for (const auto& c : cases) {
        // Each load replaces the circuit, so after the loop only R1 remains and the count shows
        // the mode switches removed nothing.
        load(c.circuit);
        // The message depends on the mode and on whether the circuit holds Extended components.
        setMode(app, c.mode);
        EXPECT_EQ(app.status.text, c.message);
    }
    EXPECT_EQ(elements().size(), 1u) << "nothing is removed by the mode";
}

TEST_F(SettingsWindow, MeasurementChangesOnlyWhenItDiffers) {
    // Turning real measurement on sets both the simulator's and the settings' flag and asks for a
    // restamp.
    setRealMeasure(app, 1);
    EXPECT_TRUE(app.sim.realMeasurement && app.settings.realMeasurement && app.sim.needsRestamp);
    EXPECT_EQ(app.status.text,
              "Real measurement: set the internal resistance of a voltmeter, ammeter or battery by "
              "double-clicking it (0 = ideal).");
    app.sim.needsRestamp = false;
    store.values.clear();
    // 5 also means on; nothing differs, so there is no restamp and no write.
    setRealMeasure(app, 5);
    EXPECT_FALSE(app.sim.needsRestamp);
    EXPECT_TRUE(store.values.empty());
    setRealMeasure(app, 0);
    EXPECT_FALSE(app.sim.realMeasurement);
    EXPECT_EQ(app.status.text, "Ideal measurement: instruments do not affect the circuit.");
}

TEST_F(SettingsWindow, ThemeAndAccentFollowTheSystemWhenAsked) {
    // The system reports a dark theme and its accent; theme 0 follows both, and a light accent
    // gets dark text on it.
    platform.theme = {true, Color{1, 1, 0, 1}};
    setTheme(app, 0);
    EXPECT_TRUE(darkTheme());
    EXPECT_EQ(palette().accent.g, 1);
    EXPECT_EQ(palette().onAccent.r, rgb(0x111318).r) << "dark text on a light accent";
    EXPECT_GT(platform.themeChanges, 0) << "the open windows take the new colours";
    // Theme 9 lies out of range and clamps to Light.
    setTheme(app, 9);
    EXPECT_EQ(app.settings.theme, ThemeLight);
    EXPECT_FALSE(darkTheme());
    // Accent 4 clamps to the default, whose green channel differs from the system accent's, and is
    // stored as 1.
    setAccent(app, 4);
    EXPECT_EQ(app.settings.accent, AccentDefault);
    EXPECT_NE(palette().accent.g, 1);
    EXPECT_EQ(store.values["Accent"], 1);
}

TEST_F(SettingsWindow, DefaultsRestoreEveryPreferenceAndTheUsersLanguage) {
    test::LanguageScope language(English);
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    // Every preference differs from its default, so the restore can be seen on each.
    Settings changed;
    changed.language = English;
    changed.mode = ModeExtended;
    changed.theme = 1;
    changed.accent = 1;
    changed.iecSymbols = false;
    changed.showValues = changed.currentDots = changed.meterPanel = false;
    changed.realMeasurement = true;
    changed.wireColours = 2;
    app.settings = changed;
    app.sim.realMeasurement = true;
    app.editor.currentTool = KindNPN;
    app.settingsWindowOpen = true;
    // The restored language comes from the platform's language, here Slovak.
    platform.slovakOrCzech = true;

    restoreDefaultSettings(app);
    Settings expected;
    expected.language = Slovak;
    EXPECT_EQ(app.settings, expected);
    EXPECT_EQ(currentLanguage, Slovak);
    // NPN is not a Basic tool, so the restored Basic mode puts it down; real measurement is
    // switched off in the simulator too.
    EXPECT_FALSE(app.sim.realMeasurement);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
    // The restored defaults are saved as well.
    EXPECT_EQ(loadSettings(store, false), expected);
    EXPECT_EQ(platform.settingsUpdates.back(), true);
    EXPECT_EQ(app.status.text, "Jazyk: slovenčina");
}

TEST_F(SettingsWindow, CommandsReachTheSameOperations) {
    test::LanguageScope language(English);
    // The wire commands map to stored values single colour 2, by node 1 and by voltage 0; the four
    // display switches start on and are toggled off.
    const struct {
        int command;
        // The state the command must leave behind.
        std::function<bool(const App&)> holds;
    } cases[] = {
        {CommandModeExtended, [](const App& a) { return a.settings.mode == ModeExtended; }},
        {CommandModeBasic, [](const App& a) { return a.settings.mode == ModeBasic; }},
        {CommandSlovak, [](const App&) { return currentLanguage == Slovak; }},
        {CommandEnglish, [](const App&) { return currentLanguage == English; }},
        {CommandThemeDark, [](const App& a) { return a.settings.theme == ThemeDark; }},
        {CommandThemeLight, [](const App& a) { return a.settings.theme == ThemeLight; }},
        {CommandThemeSystem, [](const App& a) { return a.settings.theme == ThemeSystem; }},
        {CommandRealMeasurement, [](const App& a) { return a.sim.realMeasurement; }},
        {CommandIdealMeasurement, [](const App& a) { return !a.sim.realMeasurement; }},
        {CommandWiresSingleColour, [](const App& a) { return a.settings.wireColours == 2; }},
        {CommandWiresByNode, [](const App& a) { return a.settings.wireColours == 1; }},
        {CommandWiresByVoltage, [](const App& a) { return a.settings.wireColours == 0; }},
        {CommandAnsiSymbols, [](const App& a) { return !a.settings.iecSymbols; }},
        {CommandShowValues, [](const App& a) { return !a.settings.showValues; }},
        {CommandCurrentDots, [](const App& a) { return !a.settings.currentDots; }},
        {CommandMeterPanel, [](const App& a) { return !a.settings.meterPanel; }},
    };
    app.settingsWindowOpen = true;
    for (const auto& c : cases) {
        platform.settingsUpdates.clear();
        store.values.clear();
        runCommand(app, c.command);
        EXPECT_TRUE(c.holds(app)) << c.command;
        EXPECT_EQ(store.values.size(), 11u) << c.command;
        EXPECT_FALSE(platform.settingsUpdates.empty()) << c.command << " refreshes the settings window";
    }
}

TEST_F(SettingsWindow, OpensOnceAndNeverInTheSelfCheck) {
    runCommand(app, CommandSettings);
    EXPECT_TRUE(app.settingsWindowOpen);
    // Ctrl+Comma while the window is open shows it a second time, bringing it to the front.
    onKeyDown(app, Key::Comma, {.ctrl = true});
    EXPECT_EQ(platform.settingsWindowsShown, 2) << "the second time brings it to the front";
    closeSettingsWindow(app);
    EXPECT_FALSE(app.settingsWindowOpen);
    EXPECT_EQ(platform.settingsWindowsClosed, 1);

    app.selfCheck = true;
    // In the self-check the command neither opens nor shows the window.
    runCommand(app, CommandSettings);
    EXPECT_FALSE(app.settingsWindowOpen);
    EXPECT_EQ(platform.settingsWindowsShown, 2);
    setMode(app, ModeExtended);
    EXPECT_TRUE(store.values.empty()) << "the self-check writes no preferences";
}

TEST_F(SettingsWindow, TimeStepIsClampedAndRestamps) {
    // Values are clamped to the range 1e-9 to 0.1, and a restamp is asked for even when the value
    // already lies in range.
    const struct { double value, stored; } cases[] = {{1e-12, 1e-9}, {0.5, 0.1}, {2e-5, 2e-5}};
    for (const auto& c : cases) {
        app.sim.needsRestamp = false;
        applySimulationSetting(app, SimulationSetting::TimeStep, c.value);
        EXPECT_EQ(app.sim.dt, c.stored);
        EXPECT_TRUE(app.sim.needsRestamp);
    }
    // A negative voltage range clamps to 0.
    applySimulationSetting(app, SimulationSetting::VoltageRange, -1);
    EXPECT_EQ(app.voltageColourRange, 0);
}

} // namespace
} // namespace kestrovale
