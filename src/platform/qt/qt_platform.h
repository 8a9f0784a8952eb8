#pragma once
// The program's requests to the system on Qt: clock, one-shot timers, message boxes, the save
// dialog, the clipboard, and the preferences in QSettings under "Kestrovale"/"Kestrovale".

#include "app/dialogs/settings.h"
#include "platform/platform.h"

#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTranslator>

#include <chrono>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

// The file dialogs' size at 96 dpi before the user has chosen one: name, size, type and date
// columns whole beside the folder list.
constexpr int fileDialogWidth = 880;
constexpr int fileDialogHeight = 560;

// The clipboard type under which circuits travel between windows of the program.
constexpr const char* circuitMimeType = "application/x-kestrovale-circuit";

namespace kestrovale {

class PropertiesDialog;
class SettingsDialog;

class QtPlatform : public Platform {
public:
    // `requestFrame` runs when a timer expires or an owned window applied something; it only
    // asks for a frame.
    explicit QtPlatform(std::function<void()> requestFrame);

    QWidget* dialogParent = nullptr;
    bool headless = false; // no boxes: errors go to stderr and questions are put off
    SettingsStore* store = nullptr; // keeps the file dialog's size; none keeps nothing

    double now() override;
    void startTimer(TimerId id, int milliseconds) override;
    void showError(const std::string& text) override;
    SaveAnswer askSaveChanges(const std::string& question) override;
    void showInformation(const std::string& caption, const std::string& text) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    void putCircuitOnClipboard(const std::string& text) override;
    std::optional<ClipboardContent> clipboardContent() override;
    void requestClose() override;
    int showMenu(const Menu& menu, int x, int y) override;
    RestoreAnswer askRestore(const std::string& question) override;
    FileFailure writeImage(const Picture& picture, const std::string& path, ImageFormat format) override;
    std::string examplesFolder() override;
    // QStandardPaths' application data folder, held by a lock file for as long as the program runs.
    std::string recoveryFolder() override;

    void beep() override;
    SystemTheme systemTheme() override;
    bool userSpeaksSlovakOrCzech() override;
    bool showPropertiesWindow(App& app) override;
    void closePropertiesWindow() override;
    bool showSettingsWindow(App& app) override;
    void updateSettingsWindow(bool rebuild) override;
    void closeSettingsWindow() override;
    void themeChanged() override;

    // The open owned windows, or null.
    PropertiesDialog* propertiesWindow() const;
    SettingsDialog* settingsWindow() const;

  private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::function<void()> requestFrame;
    QPointer<PropertiesDialog> properties;
    QPointer<SettingsDialog> settings;
    std::unique_ptr<QLockFile> recoveryLock;
    std::unique_ptr<QTranslator> qtTexts; // Qt's own texts in Slovak, while the interface is
    int qtTextsLanguage = -1;

    // Qt's own texts, such as the buttons of message boxes and the file dialogs, follow the
    // interface language as the rest of the window does.
    void speakInterfaceLanguage();
    QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const std::string& caption,
                                           const std::string& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           const char* cancelText = nullptr); // in place of "Cancel"
    void fitMessageToScreen(QMessageBox& box) const;

    bool showsWindows() const { return !headless && dialogParent; }

    // Theme, language, columns and the size it had the last time.
    void prepareFileDialog(QFileDialog& dialog);
    QSize fileDialogSize(const QWidget& dialog) const;
    void rememberFileDialogSize(QSize size);
};

class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore(); // the user's own preferences
    explicit QtSettingsStore(const QString& iniFile); // a file of its own, for tests

    std::optional<int> read(const char* name) override;
    void write(const char* name, int value) override;
    std::vector<std::string> readList(const char* name) override;
    void writeList(const char* name, const std::vector<std::string>& values) override;

  private:
    QSettings settings;
};

// Whether the user's interface language is Slovak or Czech.
bool userSpeaksSlovakOrCzech();

} // namespace kestrovale
