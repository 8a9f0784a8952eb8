#include "app/files/recovery.h"

#include "app/app_state.h"
#include "app/files/open_document.h"
#include "io/document.h"
#include "io/file_access.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <filesystem>
#include <vector>

namespace kestrovale {

namespace fs = std::filesystem;

namespace {

// The path rides along as a directive that loading ignores; a path that would break the line
// is left out, and the copy restores as a circuit never saved.
constexpr std::string_view originDirective = "$ recovered-from ";
// The last line of every copy: one that does not end so was cut short.
constexpr std::string_view endDirective = "$ end-of-copy\n";

// The copies a folder can hold: one per running program that did not end properly and whose
// copy was left for a later start, "recovery.kesv" first.
constexpr int copySlots = 9;

fs::path slotPath(const fs::path& folder, int slot) {
    return folder / (slot == 1 ? std::string("recovery.kesv") : "recovery-" + std::to_string(slot) + ".kesv");
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool fitsOnALine(const std::string& path) {
    return path.find_first_of("\r\n") == std::string::npos;
}

// Keeps an unreadable copy for whoever wants to look at it, under a name not yet taken, and
// says where it went.
void setAside(App& app, const fs::path& copy, const std::string& reason) {
    const std::string unreadable =
        pick("A copy of unsaved changes left by Kestrovale could not be read (",
             "Kópiu neuložených zmien, ktorú zanechal Kestrovale, sa nepodarilo prečítať (") +
        reason + ").";
    std::error_code error;
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside = copy.parent_path() / ("recovery-unreadable-" + std::to_string(n) + ".kesv");
        if (present(aside)) continue;
        fs::rename(copy, aside, error);
        if (error) break;
        app.platform->showError(unreadable + pick(" It was kept as:\n", " Bola ponechaná ako:\n") +
                                aside.string());
        return;
    }
    app.platform->showError(unreadable + pick(" It stays as:\n", " Zostáva ako:\n") + copy.string());
}

bool endsWhole(const std::string& text) {
    return text.ends_with(endDirective);
}

std::string restoreQuestion(const std::string& text) {
    const std::string origin = recoveredPath(text);
    const std::string name =
        origin.empty() ? pick("New circuit", "Nový obvod") : fs::path(origin).filename().string();
    std::string question =
        pick("Kestrovale did not end properly last time. Unsaved changes to the circuit \"",
             "Kestrovale sa minule neukončil správne. Neuložené zmeny obvodu „") +
        name +
        pick("\" were kept.\n\nDo you want to restore them?",
             "“ sa podarilo zachrániť.\n\nChcete ich obnoviť?");
    if (!endsWhole(text))
        question += pick("\n\nThe copy is cut short: the end of the circuit may be missing.",
                         "\n\nKópia je neúplná: koniec obvodu môže chýbať.");
    return question + pick("\n\nLater keeps the copy for the next start.",
                           "\n\nNeskôr ponechá kópiu do ďalšieho spustenia.");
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
    app.recovery = {};
    for (int slot = 1; slot <= copySlots; ++slot) {
        const fs::path copy = slotPath(folder, slot);
        if (!present(copy)) continue;
        std::string text;
        if (const FileFailure failure = readDocumentFile(copy.string(), text)) {
            setAside(app, copy, *failure);
            continue;
        }
        if (!parseDocument(text, app.timeBaseIndex)) {
            setAside(app, copy, invalidCircuitMessage());
            continue;
        }
        const RestoreAnswer answer = app.platform->askRestore(restoreQuestion(text));
        if (answer == RestoreAnswer::Restore) {
            // The restored circuit keeps its copy where it was found.
            app.recovery = {copy.string(), ""};
            restore(app, text);
            return;
        }
        std::error_code error;
        if (answer == RestoreAnswer::Discard) fs::remove(copy, error);
    }
    // This run's copy goes where no copy kept for later lies; with every place taken it keeps none.
    for (int slot = 1; slot <= copySlots && app.recovery.file.empty(); ++slot)
        if (!present(slotPath(folder, slot))) app.recovery.file = slotPath(folder, slot).string();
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
    if (!path.empty() && fitsOnALine(path))
        text.insert(text.find('\n') + 1, std::string(originDirective) + path + "\n");
    return text.append(endDirective);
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
