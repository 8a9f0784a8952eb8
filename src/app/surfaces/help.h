#pragma once
// The help box (F1) and the About box, in the interface language.

#include <string>

namespace kestrovale {

struct App;

// "Same as system" for the theme choice; on Windows the system is named.
const char* sameAsSystemText();

std::string helpCaption();
std::string helpText();
std::string aboutCaption();
std::string aboutText();

void showHelp(App& app);
void showAbout(App& app);

} // namespace kestrovale
