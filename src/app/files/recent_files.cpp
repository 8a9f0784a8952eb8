/*
 * Keeps app.recentFiles newest first, at most maxRecentFiles long, and in step with the settings
 * store under one key. Loading filters the stored list, and remembering moves a path to the front
 * in absolute form. Opening an entry that can no longer be read drops it from the list. During the
 * self-check the store is neither read nor written.
 */
#include "app/files/recent_files.h"

#include "app/app_state.h"
#include "app/files/open_document.h"

#include <algorithm>
#include <filesystem>

namespace kestrovale {

namespace fs = std::filesystem;

namespace {

constexpr const char* recentFilesKey = "RecentFiles";

void storeRecentFiles(const App& app) {
    if (app.settingsStore && !app.selfCheck) app.settingsStore->writeList(recentFilesKey, app.recentFiles);
}

std::string absolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // A path that cannot be made absolute is kept as given. Otherwise "." and ".." are folded, so
    // "/a/b/../c.kesv" becomes "/a/c.kesv".
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

void loadRecentFiles(App& app) {
    app.recentFiles.clear();
    if (!app.settingsStore || app.selfCheck) return;
    for (const std::string& path : app.settingsStore->readList(recentFilesKey))
        if (!path.empty() && std::ranges::find(app.recentFiles, path) == app.recentFiles.end() &&
            app.recentFiles.size() < maxRecentFiles)
            app.recentFiles.push_back(path);
}

void rememberRecentFile(App& app, const std::string& path) {
    if (app.selfCheck) return;
    const std::string absolute = absolutePath(path);
    std::vector<std::string>& list = app.recentFiles;
    std::erase(list, absolute);
    list.insert(list.begin(), absolute);
    // With eight entries present, inserting a new one makes nine, and the oldest is cut.
    if (list.size() > maxRecentFiles) list.resize(maxRecentFiles);
    storeRecentFiles(app);
}

std::string recentFileLabel(const std::string& path) {
    const fs::path p(path);
    const std::string folder = p.parent_path().filename().string();
    return folder.empty() ? p.filename().string() : p.filename().string() + "  (" + folder + ")";
}

void openRecentFile(App& app, int index) {
    if (index < 0 || index >= int(app.recentFiles.size())) return;
    // Copied, not referenced: saving in promptSaveChanges reorders the list through
    // rememberRecentFile.
    const std::string path = app.recentFiles[std::size_t(index)];
    // The question first: saving may write the very file that is then read.
    if (!promptSaveChanges(app)) return;
    const std::optional<std::string> text = readFileToOpen(app, path);
    if (!text) {
        // readFileToOpen has already shown the error, so the entry only needs removing and the
        // list storing.
        std::erase(app.recentFiles, path);
        storeRecentFiles(app);
        return;
    }
    if (loadDocumentText(app, *text, path)) rememberRecentFile(app, path);
}

} // namespace kestrovale
