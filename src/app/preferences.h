#pragma once
// Changing a preference while the program runs: apply it, save all of them, tell the user.

namespace kestrovale {

struct App;

// Saves the preferences, except in the self-check mode or without a store.
void storeSettings(const App& app);

// Basic (0) or Extended (1, and anything above). Elements already placed keep working.
void setMode(App& app, int mode);

} // namespace kestrovale
