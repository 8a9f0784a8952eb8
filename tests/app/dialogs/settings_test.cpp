/*
 * Checks how preferences are read from and written to a key-value store: the defaults for an empty
 * store, which depend on whether the system language is Slovak or Czech; clamping of out-of-range
 * choices; flags that read any non-zero value as on; the fallback to the older voltage-colour key;
 * a full save and load round trip; the fixed self-check preferences; and setMode's saving and its
 * effect on the tool in hand.
 */
#include "app/dialogs/settings.h"

#include "app/app_fixture.h"
#include "app/dialogs/preferences.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

using test::MemoryStore;

TEST(Settings, DefaultsWhenNothingIsStored) {
    for (bool slovakOrCzech : {true, false}) {
        MemoryStore store;
        const Settings s = loadSettings(store, slovakOrCzech);
        // With nothing stored the language follows the system: 0 when it is Slovak or Czech,
        // otherwise 1.
        EXPECT_EQ(s.language, slovakOrCzech ? 0 : 1);
        EXPECT_EQ(s.mode, ModeBasic);
        EXPECT_EQ(s.theme, 0);
        EXPECT_TRUE(s.iecSymbols && s.showValues && s.currentDots && s.meterPanel);
        EXPECT_FALSE(s.realMeasurement);
        EXPECT_EQ(s.wireColours, 0);
    }
}

TEST(Settings, OutOfRangeChoicesAreClamped) {
    // Each name is a store key; a choice above its range loads as the largest allowed value, e.g.
    // Theme 7 as 2, Mode 2 as 1, WireColors 3 as 2, while in-range values pass unchanged.
    const struct {
        const char* name;
        int stored;
        int loaded;
        int Settings::*field;
    } cases[] = {
        {"Theme", 7, 2, &Settings::theme},       {"Theme", 1, 1, &Settings::theme},
        {"Language", 5, 1, &Settings::language}, {"Language", 0, 0, &Settings::language},
        {"Mode", 2, 1, &Settings::mode},         {"Accent", 9, 1, &Settings::accent},
        {"WireColors", 3, 2, &Settings::wireColours},
        // Stored words are unsigned: -1 is the largest of them.
        {"Theme", -1, 2, &Settings::theme},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        store.values[c.name] = c.stored;
        EXPECT_EQ(loadSettings(store, true).*c.field, c.loaded) << c.name << " = " << c.stored;
    }
}

TEST(Settings, FlagsReadAnyNonZeroAsOn) {
    MemoryStore store;
    // SymbolsANSI 5 counts as on and so clears iecSymbols, the opposite sense; RealMeasure 2 also
    // counts as on.
    store.values = {{"SymbolsANSI", 5}, {"ShowValues", 0}, {"CurrentDots", 0}, {"MeterPanel", 0}, {"RealMeasure", 2}};
    const Settings s = loadSettings(store, false);
    EXPECT_FALSE(s.iecSymbols);
    EXPECT_FALSE(s.showValues);
    EXPECT_FALSE(s.currentDots);
    EXPECT_FALSE(s.meterPanel);
    EXPECT_TRUE(s.realMeasurement);
}

TEST(Settings, WireColouringFallsBackOnTheOlderVoltageFlag) {
    // VoltageColors 0 alone gives colouring 2; VoltageColors 1 or no key at all gives 0; in both
    // cases with WireColors stored, WireColors wins.
    const struct {
        std::optional<int> voltageColors;
        std::optional<int> wireColors;
        int loaded;
    } cases[] = {
        {0, std::nullopt, 2}, {std::nullopt, std::nullopt, 0}, {1, std::nullopt, 0},
        {0, 1, 1},            {1, 2, 2},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        if (c.voltageColors) store.values["VoltageColors"] = *c.voltageColors;
        if (c.wireColors) store.values["WireColors"] = *c.wireColors;
        EXPECT_EQ(loadSettings(store, false).wireColours, c.loaded);
    }
}

TEST(Settings, SaveWritesAllElevenAndLoadsBack) {
    Settings s;
    s.language = 0;
    s.mode = ModeExtended;
    s.theme = 2;
    s.accent = 1;
    s.iecSymbols = false;
    s.showValues = false;
    s.currentDots = false;
    s.meterPanel = false;
    s.realMeasurement = true;
    s.wireColours = 1;
    MemoryStore store;
    saveSettings(s, store);
    // Eleven keys are written, VoltageColors among them next to WireColors; loading still gives s
    // back because a stored WireColors takes precedence.
    EXPECT_EQ(store.values.size(), 11u);
    EXPECT_EQ(store.values["SymbolsANSI"], 1);
    EXPECT_EQ(store.values["VoltageColors"], 0);
    EXPECT_EQ(loadSettings(store, true), s);
}

TEST(Settings, SelfCheckRunsWithFixedPreferences) {
    // The self-check gets these fixed values without reading any store.
    const Settings s = selfCheckSettings();
    EXPECT_EQ(s.language, 0);
    EXPECT_EQ(s.mode, ModeExtended);
    EXPECT_EQ(s.theme, 1);
    EXPECT_EQ(s.accent, 1);
    EXPECT_TRUE(s.iecSymbols);
    EXPECT_TRUE(s.showValues && s.currentDots && s.meterPanel);
    EXPECT_EQ(s.wireColours, 0);
    EXPECT_FALSE(s.realMeasurement);
}

class StoringSettings : public test::AppTest {
protected:
    MemoryStore store;
    // Points the app at an in-memory store so saves can be counted and read back.
    StoringSettings() { app.settingsStore = &store; }
};

TEST_F(StoringSettings, EveryChangeSavesExceptInTheSelfCheck) {
    setMode(app, ModeExtended);
    EXPECT_EQ(store.values["Mode"], 1);
    EXPECT_EQ(store.values.size(), 11u);
    store.values.clear();
    app.selfCheck = true;
    // In the self-check the mode still changes but nothing is written.
    setMode(app, ModeBasic);
    EXPECT_EQ(app.settings.mode, ModeBasic);
    EXPECT_TRUE(store.values.empty());
}

TEST_F(StoringSettings, BasicModePutsDownAnExtendedToolAndKeepsTheCircuit) {
    test::LanguageScope english(English);
    app.settings.mode = ModeExtended;
    // The op-amp is an Extended component; switching to Basic puts down the NPN tool but keeps the
    // placed element and says so in the status.
    place(KindOpAmp, {0, 0});
    app.editor.currentTool = KindNPN;
    setMode(app, ModeBasic);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
    EXPECT_EQ(app.sim.circuit.elements.size(), 1u);
    EXPECT_EQ(app.status.text, "Basic mode – the circuit contains Extended components; they still work.");
    // A resistor tool stays in hand through a switch to Basic.
    app.editor.currentTool = KindResistor;
    setMode(app, ModeExtended);
    setMode(app, ModeBasic);
    EXPECT_EQ(app.editor.currentTool, KindResistor);
}

} // namespace
} // namespace kestrovale
