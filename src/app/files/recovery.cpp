#include "app/files/recovery.h"

#include "app/app_state.h"
#include "app/files/open_document.h"
#include "io/document.h"
#include "io/file_access.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <filesystem>

namespace kestrovale {

namespace fs = std::filesystem;

namespace {

// The path rides along as a directive that loading ignores; a path that would break the line
// is left out, and the copy restores as a circuit never saved.
constexpr std::string_view originDirective = "$ recovered-from ";

bool fitsOnALine(const std::string& path) {
    return path.find_first_of("\r\n") == std::string::npos;
}

// Keeps an unreadable copy for whoever wants to look at it, under a name not yet taken.
void setAside(const std::string& file) {
    const fs::path path(file);
    std::error_code error;
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside = path.parent_path() / ("recovery-unreadable-" + std::to_string(n) + ".kesv");
        if (fs::exists(aside, error)) continue;
        fs::rename(path, aside, error);
        return;
    }
}

std::string restoreQuestion(const std::string& origin) {
    const std::string name =
        origin.empty() ? pick("New circuit", "Nový obvod") : fs::path(origin).filename().string();
    return pick("Kestrovale did not end properly last time. Unsaved changes to the circuit \"",
                "Kestrovale sa minule neukončil správne. Neuložené zmeny obvodu „") +
           name +
           pick("\" were kept.\n\nDo you want to restore them?",
                "“ sa podarilo zachrániť.\n\nChcete ich obnoviť?");
}

void restore(App& app, const std::string& text) {
    const std::string origin = recoveredPath(text);
    if (!loadDocumentText(app, text, origin)) return;
    markModified(app);
    saveRecovery(app); // loading removed the copy; until the next save it stays safe
}

} // namespace

void startRecovery(App& app) {
    if (app.selfCheck) return;
    const std::string folder = app.platform->recoveryFolder();
    if (folder.empty()) return;
    app.recovery = {(fs::path(folder) / "recovery.kesv").string(), ""};
    std::error_code error;
    if (!fs::exists(app.recovery.file, error)) return;
    std::string text;
    if (readDocumentFile(app.recovery.file, text) || !parseDocument(text, app.timeBaseIndex)) {
        setAside(app.recovery.file);
        return;
    }
    if (app.platform->askYesNo(restoreQuestion(recoveredPath(text))))
        restore(app, text);
    else
        fs::remove(app.recovery.file, error);
}

void saveRecovery(App& app) {
    if (app.recovery.file.empty() || !app.document.modified) return;
    std::string text = recoveryText(app);
    if (text == app.recovery.written) return;
    if (!writeFileAtomically(app.recovery.file, text)) app.recovery.written = std::move(text);
}

void discardRecovery(App& app) {
    if (app.recovery.file.empty()) return;
    std::error_code error;
    fs::remove(app.recovery.file, error);
    app.recovery.written.clear();
}

std::string recoveryText(const App& app) {
    std::string text = documentText(app.sim.circuit.elements, documentSettings(app));
    const std::string& path = app.document.path;
    if (path.empty() || !fitsOnALine(path)) return text;
    const std::size_t afterHeader = text.find('\n') + 1;
    return text.insert(afterHeader, std::string(originDirective) + path + "\n");
}

std::string recoveredPath(const std::string& text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.starts_with(originDirective)) return std::string(line.substr(originDirective.size()));
        start = end + 1;
    }
    return {};
}

} // namespace kestrovale
