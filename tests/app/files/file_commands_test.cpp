// File → Open, the exports (image, SVG, PDF, SPICE), Examples and Recent files, help and About.

#include "app/app_fixture.h"
#include "app/commands.h"
#include "app/files/examples.h"
#include "app/files/image_export.h"
#include "app/files/open_document.h"
#include "app/files/recent_files.h"
#include "app/surfaces/help.h"
#include "app/surfaces/menus.h"
#include "model/translation.h"
#include "support/files.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;

// Runs the file commands of the app fixture and checks what they leave behind: dialogs, written
// files, errors, the status text, the recent-file list and the loaded circuit. Each test first
// sets the platform's canned replies (the save-question answer, the chosen path, whether images
// can be written, the examples folder). It then runs a command or calls a file function and reads
// back what the platform recorded. The fixture's app, platform and store are shared across a
// test's steps, so loops clear the recorded lists they assert on before each case.
constexpr const char* oneResistor = "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=1000\n";
// Same first element as oneResistor plus one more, so the element count afterwards (1 or 2) shows
// which text ended up loaded.
constexpr const char* twoResistors =
    "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=1000\nR 0 4 4 4 0 0 2 \"R2\" r=1\n";

class FileCommands : public test::AppTest {
  protected:
    // Being a member, every test starts in English, and the scope ends with the fixture.
    test::LanguageScope english{English};
    test::ScratchFolder folder;
    test::MemoryStore store;

    FileCommands() {
        // Settings go to the in-memory store, so tests can read the saved lists and count the
        // writes.
        app.settingsStore = &store;
        // Examples come from the folder named by the build-time macro, which the example tests
        // rely on for their count and first entry.
        platform.examples = KESTROVALE_EXAMPLES;
    }
    std::size_t elementCount() const { return app.sim.circuit.elements.size(); }
};

TEST_F(FileCommands, OpenAsksAboutChangesThenShowsTheOpenDialog) {
    const std::string file = folder.write("two.kesv", twoResistors);
    const struct {
        bool modified;
        SaveAnswer answer;
        std::optional<std::string> chosen;
        bool dialogShown;
        std::size_t elements;
    } cases[] = {
        {true, SaveAnswer::Cancel, file, false, 1},         // the question cancelled
        {false, SaveAnswer::Cancel, std::nullopt, true, 1}, // the dialog cancelled
        {true, SaveAnswer::Discard, file, true, 2},
        {false, SaveAnswer::Cancel, file, true, 2},
    };
    // Every case reloads oneResistor first, so an expected count of 1 means nothing was opened and
    // 2 means the file replaced it.
    for (const auto& c : cases) {
        ASSERT_TRUE(loadDocumentText(app, oneResistor, ""));
        app.document.modified = c.modified;
        platform.answer = c.answer;
        platform.chosenPath = c.chosen;
        platform.fileDialogs.clear();
        runCommand(app, CommandOpen);
        // Cancelling the save-changes question stops before any dialog; a cancelled dialog (no
        // chosen path) leaves the circuit as it was.
        ASSERT_EQ(platform.fileDialogs.size(), c.dialogShown ? 1u : 0u);
        if (c.dialogShown) {
            const FileDialogRequest& dialog = platform.fileDialogs[0];
            EXPECT_FALSE(dialog.save);
            EXPECT_EQ(dialog.proposedName, "");
            EXPECT_EQ(dialog.defaultExtension, "kesv");
            // Only the first of the two filters is checked; it must be the circuit filter.
            ASSERT_EQ(dialog.filters.size(), 2u);
            EXPECT_EQ(dialog.filters[0].description, "Kestrovale circuits");
            EXPECT_EQ(dialog.filters[0].pattern, "*.kesv");
        }
        EXPECT_EQ(elementCount(), c.elements);
    }
    // The last two cases both opened the same file, yet the recent list holds it once, so opening
    // again does not add a duplicate.
    EXPECT_EQ(app.document.path, file);
    EXPECT_EQ(app.recentFiles, std::vector<std::string>{file});
}

// The cases show that only the last name's extension is replaced or added: a dot in a folder name
// stays, "v1.2.kesv" becomes "v1.2.png", and with no document path the translated default name is
// used.
TEST_F(FileCommands, ProposedImageNamesReplaceOnlyTheFileNamesExtension) {
    const struct {
        int language;
        const char* document;
        const char* proposed;
    } cases[] = {
        {English, "", "circuit.png"},
        {Slovak, "", "obvod.png"},
        {English, "/home/ana/divider.kesv", "/home/ana/divider.png"},
        {English, "/home/ana/divider", "/home/ana/divider.png"},
        {English, "/home/ana.b/divider", "/home/ana.b/divider.png"},
        {English, "/home/ana/v1.2.kesv", "/home/ana/v1.2.png"},
    };
    for (const auto& c : cases) {
        // Switches the interface language for this case only, which the untitled cases need for
        // their translated names.
        test::LanguageScope language(c.language);
        EXPECT_EQ(proposedExportName(c.document, "png"), c.proposed) << c.document;
    }
}

TEST_F(FileCommands, ImageExportsAskForAFileOfTheirFormatAndSayWhereTheImageWent) {
    const struct {
        int command;
        ImageFormat format;
        const char* extension;
    } formats[] = {{CommandExportPng, ImageFormat::Png, "png"},
                   {CommandExportSvg, ImageFormat::Svg, "svg"},
                   {CommandExportPdf, ImageFormat::Pdf, "pdf"}};
    // With nothing loaded, the export stops before asking for a file.
    runCommand(app, CommandExportPng); // an empty circuit exports nothing
    EXPECT_TRUE(platform.fileDialogs.empty());

    const std::string document = folder.write("divider.kesv", oneResistor);
    ASSERT_TRUE(openDocumentFile(app, document));
    // Each format runs three steps: the dialog cancelled, so nothing is written; a path chosen, so
    // one image is written and the status names it; then an unwritable target, so an error naming
    // the path and the system reason appears and the status stays empty.
    for (const auto& f : formats) {
        SCOPED_TRACE(f.extension);
        const std::string extension = f.extension;
        platform.fileDialogs.clear();
        platform.images.clear();
        platform.errors.clear();
        platform.imagesWritable = true;
        platform.chosenPath.reset();
        runCommand(app, f.command);
        ASSERT_EQ(platform.fileDialogs.size(), 1u);
        const FileDialogRequest& dialog = platform.fileDialogs[0];
        EXPECT_TRUE(dialog.save);
        // The proposal is the document's path with its extension swapped for the format's.
        EXPECT_EQ(dialog.proposedName, folder.path("divider." + extension));
        EXPECT_EQ(dialog.defaultExtension, extension);
        EXPECT_EQ(dialog.filters[0].pattern, "*." + extension);
        EXPECT_TRUE(platform.images.empty());

        platform.chosenPath = folder.path("out." + extension);
        runCommand(app, f.command);
        ASSERT_EQ(platform.images.size(), 1u);
        EXPECT_EQ(platform.images[0], std::make_pair(folder.path("out." + extension), f.format));
        EXPECT_EQ(app.status.text, "Image saved: " + folder.path("out." + extension));

        // Cleared so the empty status after the failed write proves that a failure sets no
        // message.
        app.status.text.clear();
        platform.imagesWritable = false;
        runCommand(app, f.command);
        EXPECT_EQ(platform.errors,
                  std::vector<std::string>{"Image export failed.\n" + folder.path("out." + extension) +
                                           ": Permission denied"});
        EXPECT_EQ(app.status.text, "");
    }
}

TEST_F(FileCommands, SpiceNetlistIsWrittenWhereAskedAndNamesWhatItLeavesOut) {
    // As with images, an empty circuit exports no netlist and shows no dialog.
    runCommand(app, CommandExportSpice); // an empty circuit exports nothing
    EXPECT_TRUE(platform.fileDialogs.empty());

    ASSERT_TRUE(openDocumentFile(app, folder.write("divider.kesv", oneResistor)));
    platform.chosenPath = folder.path("divider.cir");
    runCommand(app, CommandExportSpice);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].proposedName, folder.path("divider.cir"));
    EXPECT_EQ(platform.fileDialogs[0].defaultExtension, "cir");
    const std::string netlist = test::readFile(folder.path("divider.cir"));
    // The netlist must begin with a comment line naming the document's file name; rfind at
    // position 0 is a starts-with test.
    EXPECT_EQ(netlist.rfind("* divider.kesv\n", 0), 0u) << netlist;
    EXPECT_NE(netlist.find("\nR1 1 2 1000\n"), std::string::npos) << netlist;
    EXPECT_EQ(app.status.text, "Netlist saved: " + folder.path("divider.cir"));
    // A circuit that the netlist can express fully brings no information box.
    EXPECT_TRUE(platform.informations.empty());

    // A circuit holding only a 555 element, which the netlist cannot express; the information box
    // must name it by label and kind, and the file must say something was left out.
    ASSERT_TRUE(loadDocumentText(app, "Kestrovale 1\n555 0 0 0 0 0 0 1 \"IO1\"\n", ""));
    platform.chosenPath = folder.path("timer.cir");
    runCommand(app, CommandExportSpice);
    ASSERT_EQ(platform.informations.size(), 1u);
    EXPECT_NE(platform.informations[0].second.find("IO1 – 555 timer"), std::string::npos);
    EXPECT_NE(test::readFile(folder.path("timer.cir")).find("left out"), std::string::npos);

    // A path inside a folder that does not exist makes the write fail with exactly one error.
    platform.chosenPath = folder.path("no/such/folder/x.cir");
    runCommand(app, CommandExportSpice);
    EXPECT_EQ(platform.errors.size(), 1u);
}

TEST_F(FileCommands, TheExportedPictureFramesTheCircuit) {
    ASSERT_TRUE(loadDocumentText(app, oneResistor, ""));
    const std::optional<Picture> picture = circuitPicture(app);
    ASSERT_TRUE(picture);
    // The picture's size must match the frame computed from the same elements.
    const std::optional<ExportFrame> frame = circuitExportFrame(app.sim.circuit.elements, true);
    EXPECT_EQ(picture->width, frame->width);
    EXPECT_EQ(picture->height, frame->height);
    // An empty circuit yields no picture at all.
    ASSERT_TRUE(loadDocumentText(app, emptyCircuitText, ""));
    EXPECT_FALSE(circuitPicture(app));
}

// The save-as into a read-only folder runs in a child process without root's rights, which
// would ignore the folder's permissions.
TEST_F(FileCommands, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    const std::string old = folder.write("kept.kesv", oneResistor);
    // Takes write permission off the folder so the save cannot create or replace files there.
    ASSERT_EQ(::chmod(folder.dir().c_str(), 0555), 0);
    ::fflush(nullptr);
    // Flushing first keeps output buffered before the fork from being written twice, by parent and
    // child.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Group before user, since a process that has given up root can no longer change its
        // group; exit code 3 marks a failed drop of rights.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        // Loads the two-resistor text as if it came from the old file, so the save targets that
        // path.
        if (!loadDocumentText(app, twoResistors, old)) ::_exit(2);
        app.document.modified = true;
        const bool failed = !saveDocument(app, false);
        // The child cannot report through test assertions, so the three checks are folded into its
        // exit code: failed, reported with the path, and still modified under the same path.
        const bool reported = platform.errors.size() == 1 &&
                              platform.errors[0].starts_with("The file could not be saved.\n" + old + ": ");
        const bool kept = app.document.modified && app.document.path == old;
        ::_exit(failed && reported && kept ? 0 : 1);
    }
    // The parent waits for the child, then restores the folder's permissions before any assertion
    // can return early, so the scratch folder can still be removed.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.dir().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old file keeps its one-resistor content, and the folder holds only that one entry, so
    // the failed save left no other file behind.
    EXPECT_EQ(test::readFile(old), oneResistor);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.dir()), fs::directory_iterator()), 1);
}

TEST_F(FileCommands, ExamplesAreListedByTitleInTheInterfaceLanguage) {
    const std::vector<ExampleCircuit> english = listExamples(KESTROVALE_EXAMPLES);
    // The installed set has fourteen examples, listed in title order.
    ASSERT_EQ(english.size(), 14u);
    EXPECT_TRUE(std::ranges::is_sorted(english, {}, &ExampleCircuit::title));
    const auto titled = [](const std::vector<ExampleCircuit>& list, const std::string& title) {
        return std::ranges::find(list, title, &ExampleCircuit::title) != list.end();
    };
    EXPECT_TRUE(titled(english, "RC circuit – charging a capacitor"));
    // From here on the interface is Slovak, so the titles and the File menu come out translated.
    test::LanguageScope slovak(Slovak);
    const std::vector<ExampleCircuit> slovakList = listExamples(KESTROVALE_EXAMPLES);
    EXPECT_TRUE(titled(slovakList, "RC článok – nabíjanie kondenzátora"));
    const Menu file = buildMenu(app, MenuFile);
    const auto examples = std::ranges::find(file, std::string("Príklady"), &MenuItem::text);
    ASSERT_NE(examples, file.end());
    ASSERT_EQ(examples->submenu.size(), 14u);
    // The submenu keeps the list's order: its first item runs CommandExample0 and shows the first
    // sorted title.
    EXPECT_EQ(examples->submenu[0].id, CommandExample0);
    EXPECT_EQ(examples->submenu[0].text, slovakList[0].title);
}

TEST_F(FileCommands, ExamplesWithoutANoteGoByFileNameAndOtherFilesAreLeftOut) {
    folder.write("plain.kesv", oneResistor);
    folder.write("broken.kesv", "not a circuit");
    folder.write("notes.txt", oneResistor);
    // Of the three files only the valid circuit with the circuit extension is listed; having no
    // note, it is titled by its file name without extension.
    const std::vector<ExampleCircuit> found = listExamples(folder.dir().string());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "plain");
    // An empty folder path lists nothing.
    EXPECT_TRUE(listExamples("").empty());
}

TEST_F(FileCommands, AnExampleOpensAsANewCircuitThatSaveNeverOverwrites) {
    ASSERT_TRUE(loadDocumentText(app, oneResistor, ""));
    app.document.modified = true;
    platform.answer = SaveAnswer::Cancel;
    // Cancelling the save question keeps the modified circuit of one element.
    runCommand(app, CommandExample0);
    EXPECT_EQ(elementCount(), 1u);

    platform.answer = SaveAnswer::Discard;
    runCommand(app, CommandExample0);
    EXPECT_GT(elementCount(), 1u);
    // An example opens with no path and unmodified, and it is not added to the recent files.
    EXPECT_EQ(app.document.path, "");
    EXPECT_FALSE(app.document.modified);
    EXPECT_EQ(windowTitle(app), "Kestrovale – astable_555.kesv (example)");
    EXPECT_TRUE(app.recentFiles.empty());
    // Example 0 by English title is the 555 blinker; its notes are in English too.
    std::vector<std::string> notes;
    // Text elements carry their note in the first property; the notes are gathered in element
    // order.
    for (const ElementPtr& e : app.sim.circuit.elements)
        if (e->kind == KindText) notes.push_back(e->props[0].text);
    EXPECT_EQ(notes.front(), "555 astable multivibrator (blinker)");
    platform.chosenPath.reset();
    // With no path to save to, Save asks for one and proposes the example's bare file name; the
    // reset path cancels that dialog.
    runCommand(app, CommandSave);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].proposedName, "astable_555.kesv");
    // Saved under a name of its own, it is that file; a new circuit is no example.
    platform.chosenPath = folder.path("blinker.kesv");
    // Once saved under a chosen path, the title no longer marks it as an example.
    runCommand(app, CommandSave);
    EXPECT_EQ(windowTitle(app), "Kestrovale – blinker.kesv");
    runCommand(app, CommandNew);
    EXPECT_EQ(windowTitle(app), "Kestrovale – New circuit");
}

// An example opened by its path (Open, a drop, the command line) is the example as the menu
// opens it: its notes in the interface language, and a Save that never writes them over the
// example. A copy that was changed is the user's own file and stays as written.
TEST_F(FileCommands, AnInstalledExampleOpenedByItsPathIsTheExampleAsTheMenuOpensIt) {
    std::string example;
    ASSERT_FALSE(readDocumentFile(std::string(KESTROVALE_EXAMPLES) + "/led_switch.kesv", example));
    // An identical copy of an installed example in another folder, and below it an edited copy
    // with an extra resistor under the same file name.
    const std::string same = folder.write("led_switch.kesv", example);
    fs::create_directories(folder.dir() / "changed");
    const std::string edited =
        folder.write("changed/led_switch.kesv", example + "R 40 40 44 40 0 0 99 \"R9\" r=1\n");
    const auto firstNote = [&] {
        for (const ElementPtr& e : app.sim.circuit.elements)
            if (e->kind == KindText) return e->props[0].text;
        return std::string();
    };
    // The edited copy opens with its notes as written in the file.
    ASSERT_TRUE(openDocumentFile(app, edited));
    const std::string slovak = firstNote();
    ASSERT_TRUE(openDocumentFile(app, same));
    const std::string english = firstNote();
    EXPECT_NE(english, slovak);
    // The identical copy opens with its notes translated into the interface language, so they
    // equal tr of the edited copy's notes.
    EXPECT_EQ(english, tr(slovak));
    EXPECT_FALSE(app.document.modified);
    EXPECT_EQ(windowTitle(app), "Kestrovale – led_switch.kesv (example)");
    platform.chosenPath.reset();
    runCommand(app, CommandSave);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].proposedName, "led_switch.kesv");
    // Save was cancelled at the dialog, so the copy on disk is unchanged.
    EXPECT_EQ(test::readFile(same), example) << "the example stays as it was";
    // The edited copy is an ordinary file: it keeps its own path and its title carries no example
    // mark.
    ASSERT_TRUE(openDocumentFile(app, edited));
    EXPECT_EQ(app.document.path, edited);
    EXPECT_EQ(windowTitle(app), "Kestrovale – led_switch.kesv");
}

TEST(ExamplesFolder, BesideTheProgramOrInstalledBesideItsFolder) {
    test::ScratchFolder root;
    const fs::path build = root.dir() / "build", installed = root.dir() / "usr" / "bin";
    fs::create_directories(build / "examples");
    fs::create_directories(installed);
    // An examples folder beside the program folder is taken first.
    EXPECT_EQ(examplesFolderFor(build.string()), (build / "examples").string());
    // An install layout with no shared examples folder yields an empty path, and once the share
    // folder exists it is found relative to the program's folder.
    EXPECT_EQ(examplesFolderFor(installed.string()), "");
    fs::create_directories(root.dir() / "usr" / "share" / "kestrovale" / "examples");
    EXPECT_EQ(examplesFolderFor(installed.string()),
              (root.dir() / "usr" / "share" / "kestrovale" / "examples").string());
}

TEST_F(FileCommands, RecentFilesKeepTheLastEightNewestFirstInThePreferences) {
    std::vector<std::string> files;
    // Ten files are opened in order, so the list keeps the last eight: c9 first down to c2, with
    // c0 and c1 dropped.
    for (int i = 0; i < 10; ++i)
        files.push_back(folder.write("c" + std::to_string(i) + ".kesv", oneResistor));
    for (const std::string& file : files)
        ASSERT_TRUE(openDocumentFile(app, file));
    ASSERT_EQ(app.recentFiles.size(), 8u);
    EXPECT_EQ(app.recentFiles.front(), files[9]);
    EXPECT_EQ(app.recentFiles.back(), files[2]);
    // Opening one again moves it to the top; saving under a new name adds that.
    ASSERT_TRUE(openDocumentFile(app, files[5]));
    ASSERT_TRUE(saveDocumentAs(app, folder.path("new.kesv")));
    EXPECT_EQ(app.recentFiles[0], folder.path("new.kesv"));
    EXPECT_EQ(app.recentFiles[1], files[5]);
    EXPECT_EQ(app.recentFiles[2], files[9]);
    // Every change is written to the store under "RecentFiles".
    EXPECT_EQ(store.lists["RecentFiles"], app.recentFiles);

    // A fresh app reading the same store gets the same list back.
    App restarted;
    restarted.settingsStore = &store;
    loadRecentFiles(restarted);
    EXPECT_EQ(restarted.recentFiles, app.recentFiles);

    const Menu file = buildMenu(app, MenuFile);
    const auto recent = std::ranges::find(file, std::string("Recent files"), &MenuItem::text);
    ASSERT_NE(recent, file.end());
    ASSERT_EQ(recent->submenu.size(), 8u);
    EXPECT_EQ(recent->submenu[1].id, CommandRecent0 + 1);
    // Each menu entry shows the file name, two spaces, then its folder's name in parentheses.
    EXPECT_EQ(recent->submenu[1].text, "c5.kesv  (" + folder.dir().filename().string() + ")");
}

TEST_F(FileCommands, AVanishedRecentFileShowsTheErrorAndLeavesTheList) {
    const std::string kept = folder.write("kept.kesv", oneResistor);
    const std::string gone = folder.write("gone.kesv", twoResistors);
    ASSERT_TRUE(openDocumentFile(app, kept));
    ASSERT_TRUE(openDocumentFile(app, gone));
    // After these opens the list is kept, gone, so the second entry is the file removed next.
    ASSERT_TRUE(openDocumentFile(app, kept));
    fs::remove(gone);
    runCommand(app, CommandRecent0 + 1);
    EXPECT_EQ(platform.errors, std::vector<std::string>{"The file could not be opened:\n" + gone +
                                                        ": No such file or directory"});
    // The failed file is dropped from both the list and the store, and the loaded document is
    // unchanged.
    EXPECT_EQ(app.recentFiles, std::vector<std::string>{kept});
    EXPECT_EQ(store.lists["RecentFiles"], std::vector<std::string>{kept});
    EXPECT_EQ(app.document.path, kept);

    // A recent file opens through the save-changes question.
    app.document.modified = true;
    platform.answer = SaveAnswer::Cancel;
    // The file on disk now has two resistors, so the count shows whether it was read again.
    folder.write("kept.kesv", twoResistors);
    runCommand(app, CommandRecent0);
    EXPECT_EQ(elementCount(), 1u);
    platform.answer = SaveAnswer::Discard;
    runCommand(app, CommandRecent0);
    EXPECT_EQ(elementCount(), 2u);
}

// Changed and then chosen again under Recent files or Examples, with Yes to saving: what shows is
// what was saved, not the file as it was before the question.
TEST_F(FileCommands, RecentFilesAndExamplesReadTheFileAfterTheSaveQuestion) {
    // Two ways to reopen the same file: as the first recent file, or as the first example by
    // pointing the examples folder at the file's folder.
    const std::function<void(const std::string&)> reopen[] = {
        [&](const std::string&) { runCommand(app, CommandRecent0); },
        [&](const std::string& file) {
            platform.examples = fs::path(file).parent_path().string();
            runCommand(app, CommandExample0);
        },
    };
    for (const auto& again : reopen) {
        test::ScratchFolder examples;
        const std::string file = examples.write("divider.kesv", oneResistor);
        ASSERT_TRUE(openDocumentFile(app, file));
        // Select all and duplicate leave the document modified with two elements.
        runCommand(app, CommandSelectAll);
        runCommand(app, CommandDuplicate);
        // Answering Save writes the changes before the file is opened again.
        platform.answer = SaveAnswer::Save;
        again(file);
        // Two elements and no modification show that the file was read after the save, not before.
        EXPECT_EQ(elementCount(), 2u);
        EXPECT_FALSE(app.document.modified);
        runCommand(app, CommandSave);
        // The duplicate's line is in the file, written by the answer to the save question.
        EXPECT_NE(test::readFile(file).find("R 2 2 6 2 0 0 2 \"R2\""), std::string::npos);
    }
}

// A named pipe opened by any road: the window never waits for a writer, and the error says why.
TEST_F(FileCommands, APipeIsRefusedAtOnceWhicheverWayItIsOpened) {
    const std::string pipe = folder.path("pipe.kesv");
    // Opening a named pipe for reading blocks until something writes to it, which this test must
    // never do.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::function<void()> ways[] = {
        [&] {
            platform.chosenPath = pipe;
            runCommand(app, CommandOpen);
        },
        [&] { openDroppedFile(app, pipe); },
        [&] {
            // The recent way needs the pipe in the list; the refusal must take it out again.
            app.recentFiles = {pipe};
            runCommand(app, CommandRecent0);
        },
    };
    for (const auto& open : ways) {
        ASSERT_TRUE(loadDocumentText(app, oneResistor, ""));
        platform.errors.clear();
        // The helper checks that each way returns without waiting on the pipe.
        EXPECT_TRUE(test::finishesWithoutWaitingOn(pipe, open));
        EXPECT_EQ(platform.errors, std::vector<std::string>{"The file could not be opened:\n" + pipe +
                                                            ": not a regular file"});
        // The refused pipe leaves the loaded circuit as it was.
        EXPECT_EQ(elementCount(), 1u);
    }
    EXPECT_TRUE(app.recentFiles.empty());
}

TEST_F(FileCommands, TheSelfCheckKeepsNoRecentFiles) {
    // In self-check mode opening a file touches neither the recent list nor the store.
    app.selfCheck = true;
    ASSERT_TRUE(openDocumentFile(app, folder.write("a.kesv", oneResistor)));
    EXPECT_TRUE(app.recentFiles.empty());
    EXPECT_EQ(store.writes, 0);
}

TEST_F(FileCommands, HelpAndAboutShowTheirTextsInTheInterfaceLanguage) {
    const struct {
        int language;
        const char* helpCaption;
        const char* helpFirst;
        const char* helpLast;
        const char* aboutCaption;
        const char* aboutTheme;
    } cases[] = {
        {English, "Kestrovale – controls", "PLACING COMPONENTS",
         "Ctrl+N / O / S new / open / save · Ctrl+E export PNG · Ctrl+T waveforms · Ctrl+, settings · Esc "
         "cancel",
         "About", "• Basic / Extended modes, Slovak and English, theme follows the system"},
        {Slovak, "Kestrovale – ovládanie", "UMIESTNENIE SÚČIASTOK",
         "Ctrl+N / O / S nový / otvoriť / uložiť · Ctrl+E export PNG · Ctrl+T priebehy · Ctrl+, nastavenia · "
         "Esc "
         "zrušiť",
         "O programe", "• Režimy Basic / Extended, slovenčina a angličtina, téma podľa systému"},
    };
    for (const auto& c : cases) {
        test::LanguageScope language(c.language);
        platform.informations.clear();
        // F1 shows help first and About second, which is the order of the recorded information
        // boxes.
        onKeyDown(app, Key::F1, {});
        runCommand(app, CommandAbout);
        ASSERT_EQ(platform.informations.size(), 2u);
        const auto& [helpCaption, help] = platform.informations[0];
        EXPECT_EQ(helpCaption, c.helpCaption);
        // The help begins with its first heading followed by a bullet line, and ends with the
        // shortcut line.
        EXPECT_TRUE(help.starts_with(std::string(c.helpFirst) + "\n• "));
        EXPECT_TRUE(help.ends_with(std::string("\n") + c.helpLast));
        // Twenty-eight line breaks mean twenty-nine lines, with at least one blank line between
        // sections.
        EXPECT_EQ(std::ranges::count(help, '\n'), 28);
        EXPECT_NE(help.find("\n\n"), std::string::npos);
        const auto& [aboutCaption, about] = platform.informations[1];
        EXPECT_EQ(aboutCaption, c.aboutCaption);
        EXPECT_TRUE(about.starts_with("Kestrovale 1.1\n\n"));
        // The theme line is a paragraph of its own, ended by a blank line.
        EXPECT_NE(about.find(std::string("\n") + c.aboutTheme + "\n\n"), std::string::npos);
    }
}

} // namespace
} // namespace kestrovale
