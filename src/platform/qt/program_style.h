#pragma once
// The widget style of the owned windows, menus, message boxes and file dialogs: the platform's
// own, without the icons some styles put on dialog buttons, and with menu separators drawn in a
// colour of the menu's palette that shows in the dark theme as in the light one.

namespace kestrovale {

// Sets it for the application; once, before any window shows.
void installProgramStyle();

} // namespace kestrovale
