#pragma once
// The palette of named colours in its light and dark variants, the theme decision, and the
// colour rules computed on the fly: voltage scale, node hues, lead and wire colours, LED colours.

#include "render/color.h"

#include <optional>

namespace kestrovale {

class Element;
struct DrawContext;

struct Palette {
    Color windowBackground;
    Color canvasBackground;
    Color gridDot;
    Color panelBackground;
    Color buttonFace;
    Color buttonHover;
    Color border;
    Color textPrimary;
    Color textSecondary;
    Color accent;
    Color onAccent;
    Color ink;
    Color accentFill;
    Color accentStrong;
    Color currentDot;
    Color voltagePositive;
    Color voltageNegative;
    Color voltageZero;
    Color warning;
    Color danger;
    Color plotBackground;
    Color plotGrid;
    Color tooltipBackground;
    Color fieldBackground;
    Color openPinMark;
};

// The palette in force; rewritten only by setPalette and applyTheme.
const Palette& palette();
bool darkTheme();

// Writes the whole palette of the light or dark theme, accent included.
void setPalette(bool dark);

// What the platform reports about the user's preference.
struct SystemTheme {
    bool dark = false;
    std::optional<Color> accent{}; // none when the platform has no accent colour
};

// The "Theme" setting: 0 same as the system, 1 dark, 2 light. "Accent": 0 the system's, 1 default blue.
enum ThemeSetting { ThemeSystem = 0, ThemeDark = 1, ThemeLight = 2 };
enum AccentSetting { AccentSystem = 0, AccentDefault = 1 };

// Decides the theme, fills the palette and takes the system accent when asked to.
void applyTheme(int themeSetting, int accentSetting, const SystemTheme& system);

// Sets the accent entries from one colour; text on it turns dark when the accent is light.
void setAccent(Color accent);

Color voltageColor(double volts, double range);
Color nodeColor(int node);
// Colour of the conductor at pin `pin` under the context's colour mode.
Color leadColor(const Element& element, const DrawContext& context, int pin);
// Colour of the parts of a symbol that show the voltage along the body.
Color voltageTint(const DrawContext& context, double volts);
// A wire's own colour choice, else the colour its mode gives it.
Color wireColor(const Element& wire, const DrawContext& context);
// The LED colour table; the index is clamped to its six entries.
Color ledColor(int index);

} // namespace kestrovale
