#pragma once
// A fresh App on a fake platform whose clock only moves when a test says so.

#include "app/app_state.h"
#include "app/layout.h"
#include "editor/placement.h"
#include "platform/platform.h"
#include "render/png_export.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrovale::test {

class FakePlatform : public Platform {
public:
    double clock = 0;
    double advancePerRead = 0; // the clock moves by this much after every reading
    std::vector<std::pair<TimerId, int>> timers;
    std::vector<std::string> errors;
    SaveAnswer answer = SaveAnswer::Cancel;
    std::optional<std::string> chosenPath; // what the file dialog returns
    std::vector<FileDialogRequest> fileDialogs; // every dialog shown, in order
    std::vector<std::pair<std::string, std::string>> informations; // caption and text of each box
    std::optional<ClipboardContent> clipboard =
        ClipboardContent{}; // the system clipboard; none: there is none
    int closeRequests = 0;
    std::vector<Menu> menus;                        // every menu shown, in order
    int menuChoice = 0;                             // what the user picks from a menu
    std::function<void()> whileMenuShown;           // what the window hears while a menu is up
    std::vector<std::pair<int, int>> menuPositions; // where each menu was shown
    RestoreAnswer restoreAnswer = RestoreAnswer::Restore; // to the question about a recovery copy
    std::vector<std::string> questions;
    std::vector<std::pair<std::string, ImageFormat>> images; // every picture written
    bool imagesWritable = true;
    std::string examples; // the examples folder
    std::string recovery; // the recovery folder; empty for none
    std::vector<std::pair<std::string, Picture>> pictures; // every picture written, with its path
    int beeps = 0;
    SystemTheme theme; // what the desktop reports
    bool slovakOrCzech = false; // the user's interface language
    int propertiesWindowsShown = 0;
    int propertiesWindowsClosed = 0;
    int settingsWindowsShown = 0; // also counts bringing it to the front
    int settingsWindowsClosed = 0;
    std::vector<bool> settingsUpdates; // every update of the settings window; true for a rebuild
    int themeChanges = 0;

    double now() override {
        const double t = clock;
        clock += advancePerRead;
        return t;
    }
    void startTimer(TimerId id, int milliseconds) override { timers.emplace_back(id, milliseconds); }
    void showError(const std::string& text) override { errors.push_back(text); }
    SaveAnswer askSaveChanges(const std::string&) override { return answer; }
    void showInformation(const std::string& caption, const std::string& text) override {
        informations.emplace_back(caption, text);
    }
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override {
        fileDialogs.push_back(request);
        return chosenPath;
    }
    void putCircuitOnClipboard(const std::string& text) override { clipboard = ClipboardContent{true, text}; }
    std::optional<ClipboardContent> clipboardContent() override { return clipboard; }
    // Text copied in another program.
    void copyText(std::string text) { clipboard = ClipboardContent{false, std::move(text)}; }
    void requestClose() override { ++closeRequests; }
    int showMenu(const Menu& menu, int x, int y) override {
        menus.push_back(menu);
        menuPositions.emplace_back(x, y);
        if (whileMenuShown) whileMenuShown();
        return menuChoice;
    }
    RestoreAnswer askRestore(const std::string& question) override {
        questions.push_back(question);
        return restoreAnswer;
    }
    FileFailure writeImage(const Picture& picture, const std::string& path, ImageFormat format) override {
        if (imagesWritable) images.emplace_back(path, format);
        pictures.emplace_back(path, picture);
        return imagesWritable ? FileFailure() : FileFailure("Permission denied");
    }
    std::string examplesFolder() override { return examples; }
    std::string recoveryFolder() override { return recovery; }
    void beep() override { ++beeps; }
    SystemTheme systemTheme() override { return theme; }
    bool userSpeaksSlovakOrCzech() override { return slovakOrCzech; }
    bool showPropertiesWindow(App&) override {
        ++propertiesWindowsShown;
        return true;
    }
    void closePropertiesWindow() override { ++propertiesWindowsClosed; }
    bool showSettingsWindow(App&) override {
        ++settingsWindowsShown;
        return true;
    }
    void updateSettingsWindow(bool rebuild) override { settingsUpdates.push_back(rebuild); }
    void closeSettingsWindow() override { ++settingsWindowsClosed; }
    void themeChanged() override { ++themeChanges; }
};

class MemoryStore : public SettingsStore {
public:
    std::map<std::string, int> values;
    int writes = 0;

    std::optional<int> read(const char* name) override {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void write(const char* name, int value) override {
        values[name] = value;
        ++writes;
    }
    std::vector<std::string> readList(const char* name) override {
        const auto it = lists.find(name);
        return it == lists.end() ? std::vector<std::string>{} : it->second;
    }
    void writeList(const char* name, const std::vector<std::string>& list) override {
        lists[name] = list;
        ++writes;
    }
    std::map<std::string, std::vector<std::string>> lists;
};

class AppTest : public testing::Test {
protected:
    FakePlatform platform;
    App app;

    AppTest() {
        app.platform = &platform;
        app.clientWidth = 1440;
        app.clientHeight = 900;
        layoutWindow(app);
    }

    Element& place(int kind, IntPoint a, IntPoint b = {}) {
        Element& added = app.sim.circuit.add(elementBetween(kind, a, b));
        app.sim.needsRebuild = true;
        return added;
    }
};

} // namespace kestrovale::test
