/*
 * Tests for opening, saving and titling documents and for starting the app from its command line.
 * They drive the AppTest fixture's app and its recording platform, whose errors, file dialogs and
 * answers the tests read and set. The OpenDocument fixture gives each test a scratch folder and
 * English text. Startup adds an in-memory settings store and undoes the global language and theme
 * that startApp changes. Most tests first load the two-element dividerText, so later checks can
 * tell whether a failing operation left that document, its path and its modified flag in place.
 */
#include "app/files/open_document.h"

#include "app/app_fixture.h"
#include "app/startup.h"
#include "app/surfaces/status_bar.h"
#include "render/theme.h"
#include "support/files.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;

// A two-element circuit whose header settings for dt, speed and tdiv the load and save tests
// expect to come back in app.sim.dt, app.speed and app.timeBaseIndex.
constexpr const char* dividerText = "Kestrovale 1\n"
                                    "$ dt 2e-5\n"
                                    "$ speed 0.25\n"
                                    "$ tdiv 3e-3\n"
                                    "R 0 0 4 0 0 0 7 \"R1\" r=1000\n"
                                    "W 4 0 4 4 0 0 9 \"\"\n";

class OpenDocument : public test::AppTest {
protected:
    test::LanguageScope english{English};
    // The process id keeps the folder apart from other test processes running at the same time;
    // the destructor removes it with everything written inside.
    fs::path folder = fs::temp_directory_path() / ("kestrovale-open-" + std::to_string(::getpid()));

    OpenDocument() { fs::create_directories(folder); }
    ~OpenDocument() override { fs::remove_all(folder); }

    std::string writeFile(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        // Binary mode writes the bytes unchanged, which the UTF-8 and byte-order-mark tests need;
        // the temporary stream closes the file before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

TEST_F(OpenDocument, LoadingReplacesTheCircuitAndResetsAroundIt) {
    // Each of these fields is set away from its reset value, so the checks after loading prove
    // that the load put it back.
    app.simRunning = true;
    app.document.modified = true;
    app.editor.currentTool = KindResistor;
    app.displayVoltageRange = 40;
    app.sim.time = 3;
    ASSERT_TRUE(loadDocumentText(app, dividerText, "/some/where/divider.kesv"));
    EXPECT_EQ(app.sim.circuit.elements.size(), 2u);
    EXPECT_EQ(app.sim.circuit.nextElementId, 10);
    EXPECT_DOUBLE_EQ(app.sim.dt, 2e-5);
    EXPECT_DOUBLE_EQ(app.speed, 0.25);
    EXPECT_EQ(app.timeBaseIndex, 10); // 2 ms is nearer to 3 ms than 5 ms
    EXPECT_FALSE(app.simRunning);
    EXPECT_FALSE(app.document.modified);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
    EXPECT_EQ(app.displayVoltageRange, 5);
    EXPECT_EQ(app.sim.time, 0);
    EXPECT_FLOAT_EQ(app.view.scale, 34);
    // The title shows only the file name from the path; markModified then adds the trailing dot.
    EXPECT_EQ(windowTitle(app), "Kestrovale – divider.kesv");
    markModified(app);
    EXPECT_EQ(windowTitle(app), "Kestrovale – divider.kesv •");
}

TEST_F(OpenDocument, AnInvalidTextShowsTheErrorAndKeepsTheDocument) {
    ASSERT_TRUE(loadDocumentText(app, dividerText, "a.kesv"));
    app.document.modified = true;
    // The rejected text must leave everything from a.kesv untouched, including the modified flag
    // set just before.
    EXPECT_FALSE(loadDocumentText(app, "not a circuit", "b.kesv"));
    EXPECT_EQ(platform.errors, std::vector<std::string>{"The file is not a valid Kestrovale circuit."});
    EXPECT_EQ(app.sim.circuit.elements.size(), 2u);
    EXPECT_EQ(app.document.path, "a.kesv");
    EXPECT_TRUE(app.document.modified);
}

TEST_F(OpenDocument, AnUnreadableFileIsNamedInTheErrorWithTheReason) {
    // The message joins the full path with the system's reason, as the expected text below spells
    // out.
    openDocumentFile(app, (folder / "missing.kesv").string());
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_EQ(platform.errors[0], "The file could not be opened:\n" + (folder / "missing.kesv").string() +
                                      ": No such file or directory");
}

TEST_F(OpenDocument, AFileThatIsNotUtf8OpensWithAWarning) {
    // The lone byte 0xE9 is not valid UTF-8, so the label is read with U+FFFD in its place, and
    // the load goes on with a danger-toned status message rather than an error.
    openDocumentFile(app, writeFile("latin1.kesv", "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R\xE9\"\n"));
    EXPECT_TRUE(platform.errors.empty());
    ASSERT_EQ(app.sim.circuit.elements.size(), 1u);
    EXPECT_EQ(app.sim.circuit.elements[0]->label, "R\uFFFD");
    const StatusLine status = statusBarMessage(app, platform.clock);
    EXPECT_EQ(status.text,
              "The file is not valid UTF-8: characters that could not be read are shown as \uFFFD.");
    EXPECT_EQ(status.tone, StatusTone::Danger);
}

TEST_F(OpenDocument, TitleNamesANewCircuitInTheInterfaceLanguage) {
    EXPECT_EQ(windowTitle(app), "Kestrovale – New circuit");
    // The nested scope switches the interface to Slovak for the rest of this test; the title takes
    // only the last part of a backslash path.
    test::LanguageScope slovak(Slovak);
    app.document.path = "C:\\obvody\\delic.kesv";
    EXPECT_EQ(windowTitle(app), "Kestrovale – delic.kesv");
    app.document.path.clear();
    EXPECT_EQ(windowTitle(app), "Kestrovale – Nový obvod");
}

TEST_F(OpenDocument, SaveChangesPromptDecidesWhetherToGoAhead) {
    const std::string target = (folder / "saved.kesv").string();
    // Each row sets the modified flag, the prompt answer and the path the save dialog returns
    // (nullopt for a cancelled dialog), then expects whether the caller may go ahead and whether
    // the file was written. Rows run in order, and the last one is the successful save that the
    // checks after the loop read.
    const struct {
        bool modified;
        SaveAnswer answer;
        std::optional<std::string> dialog;
        bool goesAhead;
        bool written;
    } cases[] = {
        {false, SaveAnswer::Cancel, std::nullopt, true, false},
        {true, SaveAnswer::Cancel, target, false, false},
        {true, SaveAnswer::Discard, target, true, false},
        {true, SaveAnswer::Save, std::nullopt, false, false}, // the save dialog was cancelled
        {true, SaveAnswer::Save, target, true, true},
    };
    for (const auto& c : cases) {
        // Loading with an empty path leaves the document without a file, so answering Save must
        // open the dialog; removing the target keeps a write from an earlier row from counting.
        ASSERT_TRUE(loadDocumentText(app, dividerText, ""));
        fs::remove(target);
        app.document.modified = c.modified;
        platform.answer = c.answer;
        platform.chosenPath = c.dialog;
        platform.fileDialogs.clear();
        EXPECT_EQ(promptSaveChanges(app), c.goesAhead);
        EXPECT_EQ(fs::exists(target), c.written);
        if (c.answer == SaveAnswer::Save && c.modified) {
            ASSERT_EQ(platform.fileDialogs.size(), 1u);
            // With no path, the dialog proposes circuit.kesv.
            EXPECT_EQ(platform.fileDialogs[0].proposedName, "circuit.kesv");
            EXPECT_TRUE(platform.fileDialogs[0].save);
            EXPECT_EQ(platform.fileDialogs[0].defaultExtension, "kesv");
        }
    }
    // These hold after the last row, where Save wrote the target, took it as the document's path
    // and cleared the modified flag.
    EXPECT_EQ(app.document.path, target);
    EXPECT_FALSE(app.document.modified);
    EXPECT_EQ(app.status.text, "Saved: " + target);
}

TEST_F(OpenDocument, SavedFilesLoadBackWithTheirSettings) {
    ASSERT_TRUE(loadDocumentText(app, dividerText, ""));
    const std::string path = (folder / "again.kesv").string();
    ASSERT_TRUE(saveDocumentAs(app, path));
    // A known path saves without asking.
    platform.chosenPath.reset();
    app.document.modified = true;
    // chosenPath was reset, so any dialog would come back empty; the true result with no dialog
    // recorded shows that the path set by saveDocumentAs was used.
    EXPECT_TRUE(saveDocument(app, false));
    EXPECT_TRUE(platform.fileDialogs.empty());
    // A fresh App sharing the platform opens the saved file, showing that the settings were
    // written and read back.
    App reloaded;
    reloaded.platform = &platform;
    openDocumentFile(reloaded, path);
    EXPECT_EQ(reloaded.sim.circuit.elements.size(), 2u);
    EXPECT_DOUBLE_EQ(reloaded.sim.dt, 2e-5);
    EXPECT_DOUBLE_EQ(reloaded.speed, 0.25);
    EXPECT_EQ(reloaded.timeBaseIndex, 10);
}

TEST_F(OpenDocument, AFailedSaveKeepsTheDocument) {
    ASSERT_TRUE(loadDocumentText(app, dividerText, "kept.kesv"));
    app.document.modified = true;
    // The parent folders do not exist, so the write fails with the system's reason, and the path
    // and modified flag stay as they were.
    EXPECT_FALSE(saveDocumentAs(app, (folder / "no" / "such" / "folder.kesv").string()));
    EXPECT_EQ(platform.errors, std::vector<std::string>{"The file could not be saved.\n" +
                                                        (folder / "no" / "such" / "folder.kesv").string() +
                                                        ": No such file or directory"});
    EXPECT_EQ(app.document.path, "kept.kesv");
    EXPECT_TRUE(app.document.modified);
}

TEST(CommandLine, SelfCheckNeedsTheSwitchFirstButItsPreferencesAnywhere) {
    // The rows show that the switch takes the folder after it only when it is the first argument,
    // with any later arguments ignored. A --test anywhere turns on the self-check preferences, and
    // a lone --test is also taken as the file.
    const struct {
        std::vector<std::string> arguments;
        bool preferences;
        std::optional<std::string> folder;
        std::optional<std::string> file;
    } cases[] = {
        {{}, false, std::nullopt, std::nullopt},
        {{"a.kesv"}, false, std::nullopt, "a.kesv"},
        {{"--test", "out"}, true, "out", std::nullopt},
        {{"--test", "out", "more"}, true, "out", std::nullopt},
        {{"a.kesv", "--test"}, true, std::nullopt, "a.kesv"},
        {{"--test"}, true, std::nullopt, "--test"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.selfCheckPreferences, c.preferences);
        EXPECT_EQ(line.selfCheckFolder, c.folder);
        EXPECT_EQ(line.file, c.file);
    }
}

class Startup : public OpenDocument {
protected:
    test::MemoryStore store;
    Startup() { app.settingsStore = &store; }
    // startApp changes the global language and theme, so they are put back for the tests that run
    // after.
    ~Startup() override {
        currentLanguage = English;
        applyTheme(ThemeLight, AccentDefault, {});
    }
};

TEST_F(Startup, OpensTheFileOnTheCommandLine) {
    // Despite a stored Language value of 1, the checks below expect English after this start.
    store.values["Language"] = 1;
    // The file begins with a UTF-8 byte-order mark, which must not stop it loading.
    const std::string path = writeFile("divider.kesv", "\xEF\xBB\xBF" + std::string(dividerText));
    startApp(app, parseCommandLine({path}), true, {});
    EXPECT_EQ(app.sim.circuit.elements.size(), 2u);
    EXPECT_EQ(app.document.path, path);
    EXPECT_EQ(currentLanguage, English);
    EXPECT_TRUE(platform.errors.empty());
}

TEST_F(Startup, AnInvalidFileShowsTheErrorAndStartsEmpty) {
    // A file that fails to parse gives one error and leaves an empty, untitled circuit.
    startApp(app, parseCommandLine({writeFile("bad.kesv", "hello")}), false, {});
    EXPECT_EQ(platform.errors.size(), 1u);
    EXPECT_TRUE(app.sim.circuit.elements.empty());
    EXPECT_EQ(windowTitle(app), "Kestrovale – New circuit");
}

TEST_F(Startup, AnUnreadableFileSaysWhyAndStartsEmpty) {
    const std::string missing = (folder / "nothing.kesv").string();
    startApp(app, parseCommandLine({missing}), false, {});
    EXPECT_EQ(platform.errors, std::vector<std::string>{"The file could not be opened:\n" + missing +
                                                        ": No such file or directory"});
    EXPECT_TRUE(app.document.path.empty());
}

TEST_F(Startup, APipeOnTheCommandLineIsRefusedWithoutWaiting) {
    const std::string pipe = (folder / "pipe.kesv").string();
    // A named pipe would block a reader until a writer opens it; the start must refuse it as not a
    // regular file instead of waiting.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_TRUE(
        test::finishesWithoutWaitingOn(pipe, [&] { startApp(app, parseCommandLine({pipe}), false, {}); }));
    EXPECT_EQ(platform.errors,
              std::vector<std::string>{"The file could not be opened:\n" + pipe + ": not a regular file"});
    EXPECT_TRUE(app.document.path.empty());
}

TEST_F(Startup, SelfCheckIgnoresTheStoredPreferencesAndSavesNothing) {
    // The stored Mode and Theme values must not reach the settings, and startApp must write
    // nothing to the store.
    store.values["Mode"] = 0;
    store.values["Theme"] = 2;
    startApp(app, parseCommandLine({"--test", (folder / "out").string()}), false, {});
    EXPECT_EQ(app.settings, selfCheckSettings());
    EXPECT_TRUE(darkTheme());
    EXPECT_EQ(currentLanguage, Slovak);
    EXPECT_EQ(store.writes, 0);
}

} // namespace
} // namespace kestrovale
