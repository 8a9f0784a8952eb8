#pragma once
// File → Recent files: the last circuits opened or saved, newest first, kept with the preferences.

#include <cstddef>
#include <string>
#include <vector>

namespace kestrovale {

struct App;

constexpr std::size_t maxRecentFiles = 8;

// The stored list, read at start-up.
void loadRecentFiles(App& app);
// Puts a path at the top of the list (absolute, once) and stores the list.
void rememberRecentFile(App& app, const std::string& path);
// What the menu shows for a path: its file name and the folder it lies in.
std::string recentFileLabel(const std::string& path);
// Opens entry `index` once the save-changes question allows, reading it only then. A file that
// can no longer be read shows the open error with the reason and leaves the list.
void openRecentFile(App& app, int index);

} // namespace kestrovale
