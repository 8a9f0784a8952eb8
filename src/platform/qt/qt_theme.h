#pragma once
// The light or dark preference and accent colour the platform reports.

#include "render/theme.h"

class QPalette;

namespace kestrovale {

// The application palette read against the palette the widget style brings of its own.
SystemTheme systemTheme();

// Dark when the window colour is dark. The highlight is the platform's accent only when it
// differs from the style's own: a platform without an accent leaves the style's highlight there.
SystemTheme themeFromPalettes(const QPalette& application, const QPalette& styleDefault);

} // namespace kestrovale
