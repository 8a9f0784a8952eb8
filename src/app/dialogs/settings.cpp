/*
 * Reads and writes the preferences through a SettingsStore under fixed names. Each choice is read
 * with a fallback for a missing value and clamped to its highest entry, and each flag reads as any
 * nonzero value. loadSettings and saveSettings use the same names, with the symbol choice stored
 * inverted and the wire colouring also written as a voltage-colours flag. selfCheckSettings
 * ignores the store entirely.
 */
#include "app/dialogs/settings.h"

#include "model/translation.h"

namespace kestrovale {

namespace {

// Values are unsigned 32-bit words, so a negative one reads as a very large choice.
int readChoice(SettingsStore& store, const char* name, int highest, int fallback) {
    // The unsigned comparison clamps both ends at once: a stored 5 with highest 1 gives 1, and a
    // stored -1 becomes 4294967295 and gives highest too, not the fallback.
    const std::optional<int> value = store.read(name);
    if (!value) return fallback;
    return unsigned(*value) > unsigned(highest) ? highest : *value;
}

bool readFlag(SettingsStore& store, const char* name, bool fallback) {
    const std::optional<int> value = store.read(name);
    // Any nonzero value, 7 as well as 1, reads as true.
    return value ? *value != 0 : fallback;
}

} // namespace

int defaultLanguage(bool userSpeaksSlovakOrCzech) { return userSpeaksSlovakOrCzech ? 0 : 1; }

Settings loadSettings(SettingsStore& store, bool userSpeaksSlovakOrCzech) {
    Settings s;
    s.language = readChoice(store, "Language", 1, defaultLanguage(userSpeaksSlovakOrCzech));
    s.mode = readChoice(store, "Mode", 1, ModeBasic);
    s.theme = readChoice(store, "Theme", 2, 0);
    s.accent = readChoice(store, "Accent", 1, 0);
    // The store keeps the ANSI choice, so a missing value means IEC symbols.
    s.iecSymbols = !readFlag(store, "SymbolsANSI", false);
    s.showValues = readFlag(store, "ShowValues", true);
    s.currentDots = readFlag(store, "CurrentDots", true);
    s.meterPanel = readFlag(store, "MeterPanel", true);
    s.realMeasurement = readFlag(store, "RealMeasure", false);
    // Older versions stored only whether wires follow the voltage.
    const bool voltageColoursOff = store.read("VoltageColors") == 0;
    s.wireColours = readChoice(store, "WireColors", 2, voltageColoursOff ? 2 : 0);
    return s;
}

void saveSettings(const Settings& s, SettingsStore& store) {
    store.write("Language", s.language);
    store.write("Mode", s.mode);
    store.write("Theme", s.theme);
    store.write("Accent", s.accent);
    store.write("SymbolsANSI", s.iecSymbols ? 0 : 1);
    store.write("ShowValues", s.showValues);
    store.write("CurrentDots", s.currentDots);
    store.write("MeterPanel", s.meterPanel);
    store.write("RealMeasure", s.realMeasurement);
    // Derived from wireColours: 1 only for colouring by voltage.
    store.write("VoltageColors", s.voltageColours());
    store.write("WireColors", s.wireColours);
}

// Fields not set here keep the defaults of Settings.
Settings selfCheckSettings() {
    Settings s;
    s.language = 0;
    s.mode = ModeExtended;
    s.theme = 1;
    s.accent = 1;
    return s;
}

const char* sameAsSystemLabel() {
#ifdef _WIN32
    return pick("Same as Windows", "Podľa systému Windows");
#else
    return pick("Same as system", "Podľa systému");
#endif
}

} // namespace kestrovale
