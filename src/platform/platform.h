#pragma once
// What the program asks of the operating system beyond drawing. The window's backend implements
// it; tests use a fake with a clock they move by hand.

#include "io/file_access.h"
#include "render/png_export.h"
#include "render/theme.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrovale {

struct Picture;
struct App;

// One-shot timers whose expiry only asks for a frame.
enum TimerId { TooltipTimer = 1, StatusTimer = 2 };

enum class SaveAnswer { Save, Discard, Cancel };

// Whether to restore changes kept from a program that did not end properly; Later (Esc, the
// close box) leaves the copy for the next start.
enum class RestoreAnswer { Restore, Discard, Later };

// What the system clipboard holds: text, and whether it came under the program's own type.
struct ClipboardContent {
    bool circuitType = false;
    std::string text;
};

// One entry of a file dialog's type list: "Kestrovale circuits (*.kesv)" with "*.kesv".
struct FileFilter {
    std::string description;
    std::string pattern;
};

// What a file dialog asks for. A save dialog asks before overwriting and needs an existing
// folder; an open dialog needs an existing file.
struct FileDialogRequest {
    bool save = false;
    std::string proposedName; // may be a whole path
    std::vector<FileFilter> filters;
    std::string defaultExtension; // without the dot, added when the chosen name has none
};

// One line of a pop-up menu: a command, a separator (id 0 and no submenu) or a submenu (its
// items, `text` its title). A tab in `text` puts the shortcut after it at the right.
struct MenuItem {
    int id = 0;
    std::string text;
    bool checked = false;
    bool disabled = false;
    std::vector<MenuItem> submenu;

    bool isSeparator() const { return id == 0 && text.empty() && submenu.empty(); }
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};
using Menu = std::vector<MenuItem>;

class Platform {
public:
    virtual ~Platform() = default;
    // Seconds on a monotonic clock.
    virtual double now() = 0;
    virtual void startTimer(TimerId id, int milliseconds) = 0;
    // An error box captioned "Kestrovale".
    virtual void showError(const std::string& text) = 0;
    // An information box with its own caption (help, About).
    virtual void showInformation(const std::string& caption, const std::string& text) = 0;
    // A Yes/No/Cancel question captioned "Kestrovale".
    virtual SaveAnswer askSaveChanges(const std::string& question) = 0;
    // The open or save dialog; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> chooseFile(const FileDialogRequest& request) = 0;
    // The system clipboard: a circuit text goes there under the program's own type and as plain
    // text, so that it pastes into another window and into a message alike.
    virtual void putCircuitOnClipboard(const std::string& text) = 0;
    // The program's own circuit text when the clipboard holds one, else its plain text; nothing
    // where there is no system clipboard.
    virtual std::optional<ClipboardContent> clipboardContent() = 0;
    // Asks the window to close, as its close box does.
    virtual void requestClose() = 0;
    // Shows the menu with its top left corner at a client point of the window, after painting
    // the window as it is now; the id of the chosen item, or 0 when none was chosen.
    virtual int showMenu(const Menu& menu, int x, int y) = 0;
    // A Yes/No/Later question captioned "Kestrovale" whose default answer is Yes.
    virtual RestoreAnswer askRestore(const std::string& question) = 0;
    // Writes the picture as a file of the format; the reason when it cannot be written.
    virtual FileFailure writeImage(const Picture& picture, const std::string& path, ImageFormat format) = 0;
    // The folder of the built-in example circuits; empty when there is none.
    virtual std::string examplesFolder() = 0;
    // The folder that keeps the copy of an unsaved circuit for recovery after a crash; empty when
    // recovery is off, as it is for every instance but the first running one.
    virtual std::string recoveryFolder() = 0;

    // The warning sound of a refused entry.
    virtual void beep() = 0;
    // The desktop's light or dark preference and accent colour, read afresh.
    virtual SystemTheme systemTheme() = 0;
    // Whether the user's interface language is Slovak or Czech.
    virtual bool userSpeaksSlovakOrCzech() = 0;

    // The two owned windows. Each is shown from the App's description of it (app.properties,
    // buildSettingsForm) and reports back through the functions of app/properties.h and
    // app/settings_window.h; the main window takes no input while one is open.
    // False when this platform shows no windows.
    virtual bool showPropertiesWindow(App& app) = 0;
    virtual void closePropertiesWindow() = 0;
    // Shows the settings window, or brings it to the front when it is open.
    virtual bool showSettingsWindow(App& app) = 0;
    // Rewrites its controls from the App; `rebuild` creates them anew (another language).
    virtual void updateSettingsWindow(bool rebuild) = 0;
    // Closes it the way its Close button does, applying its edit fields first.
    virtual void closeSettingsWindow() = 0;
    // The palette changed: the open windows take its colours.
    virtual void themeChanged() = 0;
};

} // namespace kestrovale
