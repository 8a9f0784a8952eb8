#pragma once
// The light or dark preference and accent colour the platform reports.

#include "render/theme.h"

namespace kestrovale {

// Dark when the window colour of the application palette is dark; the accent is its highlight.
SystemTheme systemTheme();

} // namespace kestrovale
