#pragma once
// The eleven stored preferences: defaults, clamping and the fixed self-check set. Where they are
// kept is the platform's business, reached through SettingsStore.

#include <optional>
#include <string>
#include <vector>

namespace kestrovale {

// A per-user store of named integers.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Nothing when the value is missing or not an integer.
    virtual std::optional<int> read(const char* name) = 0;
    virtual void write(const char* name, int value) = 0;
    // A named list of texts; empty when missing.
    virtual std::vector<std::string> readList(const char* name) = 0;
    virtual void writeList(const char* name, const std::vector<std::string>& values) = 0;
};

enum ComponentMode { ModeBasic = 0, ModeExtended = 1 };

struct Settings {
    int language = 1; // 0 Slovak, 1 English
    int mode = ModeBasic;
    int theme = 0; // 0 same as the system, 1 dark, 2 light
    int accent = 0; // 0 the system's, 1 default blue
    bool iecSymbols = true;
    bool showValues = true;
    bool currentDots = true;
    bool meterPanel = true;
    bool realMeasurement = false;
    int wireColours = 0; // 0 by voltage, 1 by node, 2 single colour

    // Kept in step with the wire colouring rather than stored on its own.
    bool voltageColours() const { return wireColours == 0; }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// Slovak for a Slovak or Czech user, English for everyone else.
int defaultLanguage(bool userSpeaksSlovakOrCzech);

// Missing values take their defaults, out-of-range ones are clamped.
Settings loadSettings(SettingsStore& store, bool userSpeaksSlovakOrCzech);
// Writes all eleven values.
void saveSettings(const Settings& settings, SettingsStore& store);

// What the self-check runs with, whatever the user chose.
Settings selfCheckSettings();

// The theme and accent choice that follows the desktop: "Same as Windows" on Windows, "Same as
// system" elsewhere, in the interface language.
const char* sameAsSystemLabel();

} // namespace kestrovale
