/*
 * Keeps one palette in file-static state, copied whole from the light or dark constant set by
 * setPalette, which applyTheme calls; setAccent then rewrites only the four accent entries, so an
 * accent has to be set after the palette switch or the switch overwrites it. The colour functions
 * read that palette each time they are called. Voltages blend the zero colour towards the positive
 * or negative one, node numbers pick hues, and leads and wires choose between node, voltage, table
 * and ink colours according to the DrawContext. palette() returns a reference to the shared state,
 * so a later theme change alters what holders of that reference see.
 */
#include "render/theme.h"

#include "model/element.h"
#include "render/draw_context.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrovale {

namespace {

// Turns 0–255 channels into the 0–1 floats of Color; alpha defaults to opaque.
constexpr Color rgb8(int r, int g, int b, float alpha = 1) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, alpha};
}

constexpr Palette lightPalette = {
    .windowBackground = rgb8(233, 236, 241),
    .canvasBackground = rgb8(255, 255, 255),
    .gridDot = rgb8(201, 206, 216),
    .panelBackground = rgb8(246, 247, 249),
    .buttonFace = rgb8(236, 238, 242),
    .buttonHover = rgb8(223, 226, 232),
    .border = rgb8(216, 220, 227),
    .textPrimary = rgb8(28, 32, 48),
    .textSecondary = rgb8(104, 112, 131),
    .accent = rgb8(47, 111, 224),
    .onAccent = rgb8(255, 255, 255),
    .ink = rgb8(38, 43, 54),
    .accentFill = rgb8(47, 111, 224, 0.08f),
    .accentStrong = rgb8(47, 111, 224, 0.85f),
    .currentDot = rgb8(224, 154, 0),
    .voltagePositive = rgb8(18, 163, 90),
    .voltageNegative = rgb8(224, 56, 74),
    .voltageZero = rgb8(93, 101, 119),
    .warning = rgb8(199, 119, 0),
    .danger = rgb8(216, 40, 59),
    .plotBackground = rgb8(251, 252, 253),
    .plotGrid = rgb8(227, 230, 236),
    .tooltipBackground = rgb8(255, 255, 255, 0.98f),
    .fieldBackground = rgb8(255, 255, 255),
    .openPinMark = rgb8(224, 56, 74),
};

constexpr Palette darkPalette = {
    .windowBackground = rgb8(21, 22, 27),
    .canvasBackground = rgb8(26, 28, 34),
    .gridDot = rgb8(52, 57, 70),
    .panelBackground = rgb8(31, 33, 40),
    .buttonFace = rgb8(39, 42, 51),
    .buttonHover = rgb8(48, 52, 63),
    .border = rgb8(48, 52, 63),
    .textPrimary = rgb8(230, 232, 238),
    .textSecondary = rgb8(139, 146, 165),
    .accent = rgb8(79, 157, 255),
    .onAccent = rgb8(255, 255, 255),
    .ink = rgb8(207, 212, 222),
    .accentFill = rgb8(79, 157, 255, 0.10f),
    .accentStrong = rgb8(79, 157, 255, 0.85f),
    .currentDot = rgb8(255, 210, 74),
    .voltagePositive = rgb8(61, 220, 132),
    .voltageNegative = rgb8(255, 93, 108),
    .voltageZero = rgb8(126, 134, 153),
    .warning = rgb8(255, 181, 71),
    .danger = rgb8(255, 93, 108),
    .plotBackground = rgb8(18, 19, 24),
    .plotGrid = rgb8(38, 42, 51),
    .tooltipBackground = rgb8(38, 42, 51, 0.97f),
    .fieldBackground = rgb8(21, 22, 27),
    .openPinMark = rgb8(255, 93, 108),
};

constexpr std::array<unsigned, 9> wireColours = {0xE53935, 0xFB8C00, 0xFDD835, 0x43A047, 0x1E88E5,
                                                 0x8E24AA, 0xEC407A, 0x8D6E63, 0x9E9E9E};
constexpr std::array<unsigned, 6> ledColours = {0xFF3B30, 0x30D158, 0xFFD60A, 0x0A84FF, 0xF2F2F7, 0xFF9500};

// Light until setPalette or applyTheme runs.
Palette current = lightPalette;
bool currentIsDark = false;

// HSV with saturation 0.7 and alpha 1.
Color hsv(double hue, double value) {
    // The hue is taken as a fraction of the circle: h6 splits it into six sectors and f is the
    // position inside one, while p = 0.3·value is the floor that saturation 0.7 leaves. For hue
    // 0.25, h6 = 1.5, sector 1, f = 0.5, q = 0.65·value, giving (0.65v, v, 0.3v).
    const double h6 = hue * 6;
    // The modulo sends hue 1.0 (h6 = 6) back to sector 0 with f = 0, the same colour as hue 0.
    const int sector = int(std::floor(h6)) % 6;
    const double f = h6 - std::floor(h6);
    const float v = float(value), p = float(0.3 * value), q = float(value * (1 - 0.7 * f)),
                t = float(value * (1 - 0.7 * (1 - f)));
    switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
    }
}

} // namespace

const Palette& palette() { return current; }
bool darkTheme() { return currentIsDark; }

void setPalette(bool dark) {
    currentIsDark = dark;
    current = dark ? darkPalette : lightPalette;
}

void applyTheme(int themeSetting, int accentSetting, const SystemTheme& system) {
    // ThemeLight and any unknown setting give light; ThemeSystem follows what the platform
    // reports.
    const bool dark = themeSetting == ThemeDark || (themeSetting == ThemeSystem && system.dark);
    setPalette(dark);
    // setPalette has just restored the palette's own accent, so AccentDefault needs nothing more;
    // the system accent is taken only when the platform reported one.
    if (accentSetting == AccentSystem && system.accent) setAccent(*system.accent);
}

void setAccent(Color accent) {
    // The accent is forced opaque, and its weighted luminance decides the text colour on it: pure
    // yellow (1, 1, 0) gives 0.9278 > 0.55, so dark text.
    accent.a = 1;
    const double luminance = 0.2126 * accent.r + 0.7152 * accent.g + 0.0722 * accent.b;
    current.accent = accent;
    current.onAccent = luminance > 0.55 ? rgb(0x111318) : rgb(0xFFFFFF);
    // Same fill alpha as the palettes use, 0.10 when dark and 0.08 when light.
    current.accentFill = withAlpha(accent, currentIsDark ? 0.1f : 0.08f);
    current.accentStrong = withAlpha(accent, 0.85f);
}

// The square root makes small voltages visibly coloured.
Color voltageColor(double volts, double range) {
    // A range of zero or less counts as 1, and the ratio is clamped to ±1. With range 10 and 2.5
    // V, q = 0.25 and k = 0.5, halfway from the zero colour to the positive one.
    const double q = std::clamp(volts / (range > 0 ? range : 1), -1.0, 1.0);
    const float k = float(std::sqrt(std::abs(q)));
    return mix(current.voltageZero, q >= 0 ? current.voltagePositive : current.voltageNegative, k);
}

// Successive nodes step round the hue circle by the golden ratio, so neighbours stay far apart.
Color nodeColor(int node) {
    // Node 0 and negative numbers get the ink colour; node 1 gives hue 0.698034, whose fractional
    // part is used as it is.
    if (node <= 0) return current.ink;
    const double hue = node * 0.618034 + 0.08;
    return hsv(hue - std::floor(hue), currentIsDark ? 0.98 : 0.78);
}

Color leadColor(const Element& element, const DrawContext& context, int pin) {
    // The node mode wins over voltage colours except in thumbnails; a pin outside the element's
    // node list gets ink.
    if (context.wireColourMode == WiresByNode && !context.thumbnail)
        return pin >= 0 && pin < int(element.nodes.size()) ? nodeColor(element.nodes[pin]) : current.ink;
    if (context.voltageColours && pin >= 0 && pin < int(element.pinVoltages.size()))
        return voltageColor(element.pinVoltages[pin], context.range);
    return current.ink;
}

Color voltageTint(const DrawContext& context, double volts) {
    // Unlike leadColor, the node mode suppresses the voltage tint even in thumbnails.
    if (context.voltageColours && context.wireColourMode != WiresByNode) return voltageColor(volts, context.range);
    return current.ink;
}

Color wireColor(const Element& wire, const DrawContext& context) {
    // No property or choice 0 follows the colour mode, 1 to 9 pick wireColours[choice − 1] outside
    // thumbnails, and anything above 9 gives ink.
    const int choice = wire.props.empty() ? 0 : clampedIndex(wire.props[0].value, 0, int(wireColours.size()) + 1);
    if (choice > int(wireColours.size())) return current.ink;
    if (choice >= 1 && !context.thumbnail) return rgb(wireColours[choice - 1]);
    return leadColor(wire, context, 0);
}

// Out-of-range indices take the nearest end of the table.
Color ledColor(int index) { return rgb(ledColours[std::clamp(index, 0, int(ledColours.size()) - 1)]); }

} // namespace kestrovale
