/*
 * Tests for the copy of unsaved changes that the recovery code keeps in the platform's recovery
 * folder. They check when saveRecovery writes it, which actions remove it, and what startRecovery
 * does on the next start with a restorable, declined, postponed, unreadable, cut-short or pipe
 * copy. The Recovery fixture points platform.recovery at a scratch data folder, and editSomething
 * makes a real change through commands, so copies come from the app's own writer. Several tests
 * build a second App on the same platform to act as the restarted program and read the questions
 * and errors it leaves there. The last test forks a child that is killed outright, so only what
 * reached disk can come back.
 */
#include "app/files/recovery.h"

#include "app/app_fixture.h"
#include "app/commands.h"
#include "app/files/open_document.h"
#include "support/files.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;

constexpr const char* divider = "Kestrovale 1\n"
                                "R 0 0 4 0 0 0 1 \"R1\" r=1000\n"
                                "R 0 4 4 4 0 0 2 \"R2\" r=2200\n"
                                "W 4 0 4 4 0 0 3 \"\" color=0\n";

class Recovery : public test::AppTest {
  protected:
    test::LanguageScope english{English};
    test::ScratchFolder folder;
    // The fixed name of the main copy inside the recovery folder; other copies get numbered names
    // beside it.
    fs::path copy = folder.dir() / "data" / "recovery.kesv";

    Recovery() {
        fs::create_directories(folder.dir() / "data");
        platform.recovery = (folder.dir() / "data").string();
    }

    // The document as Save would write it now.
    std::string onScreen() const { return documentText(app.sim.circuit.elements, documentSettings(app)); }

    // Selecting all and duplicating changes the circuit through the command path, so the modified
    // flag comes from the app itself; the ASSERT here stops only this helper, not the calling
    // test.
    void editSomething() {
        runCommand(app, CommandSelectAll);
        runCommand(app, CommandDuplicate);
        ASSERT_TRUE(app.document.modified);
    }
};

TEST_F(Recovery, ACopyIsWrittenOnlyWhileModifiedAndOnlyWhenChanged) {
    const std::string saved = folder.write("divider.kesv", divider);
    ASSERT_TRUE(openDocumentFile(app, saved));
    startRecovery(app);
    // Right after opening, the document is unmodified, so no copy may be written.
    saveRecovery(app);
    EXPECT_FALSE(fs::exists(copy));
    editSomething();
    saveRecovery(app);
    ASSERT_TRUE(fs::exists(copy));
    // The copy records the path of the file it belongs to.
    EXPECT_EQ(recoveredPath(test::readFile(copy)), saved);
    const fs::file_time_type written = fs::last_write_time(copy);
    // Backdating the copy by an hour means any rewrite would show as a new write time.
    fs::last_write_time(copy, written - std::chrono::hours(1));
    saveRecovery(app); // nothing changed since
    EXPECT_EQ(fs::last_write_time(copy), written - std::chrono::hours(1));
}

TEST_F(Recovery, SaveNewOpenAndACleanExitRemoveTheCopy) {
    const std::string saved = folder.write("divider.kesv", divider);
    startRecovery(app);
    // Each of these, run after an edit has produced a copy, must delete it: saving to the opened
    // file's path, New with the changes discarded, opening a file, and a clean exit.
    const std::function<void()> removers[] = {
        [&] { ASSERT_TRUE(saveDocument(app, false)); },
        [&] {
            platform.answer = SaveAnswer::Discard;
            runCommand(app, CommandNew);
        },
        [&] { ASSERT_TRUE(openDocumentFile(app, saved)); }, [&] { discardRecovery(app); }, // a clean exit
    };
    for (const auto& remove : removers) {
        // Reopening and editing before every remover recreates the copy, so each one is tested
        // from the same state.
        ASSERT_TRUE(openDocumentFile(app, saved));
        editSomething();
        saveRecovery(app);
        ASSERT_TRUE(fs::exists(copy));
        remove();
        EXPECT_FALSE(fs::exists(copy));
    }
}

TEST_F(Recovery, ANeverSavedCircuitRestoresWithoutAPath) {
    startRecovery(app);
    ASSERT_TRUE(loadDocumentText(app, divider, ""));
    editSomething();
    saveRecovery(app);
    const std::string expected = onScreen();

    // A second App on the same platform stands for the next start and finds the copy written
    // above.
    App restarted;
    restarted.platform = &platform;
    startRecovery(restarted);
    ASSERT_EQ(platform.questions.size(), 1u);
    // With no path, the question names the circuit by the default title.
    EXPECT_NE(platform.questions[0].find("\"New circuit\""), std::string::npos);
    EXPECT_TRUE(restarted.document.modified);
    EXPECT_EQ(restarted.document.path, "");
    EXPECT_EQ(documentText(restarted.sim.circuit.elements, documentSettings(restarted)), expected);
    // Restored changes still need saving, so the copy must survive the restore.
    EXPECT_TRUE(fs::exists(copy)); // until it is saved
}

TEST_F(Recovery, ADeclinedCopyIsRemovedAndTheStartGoesOn) {
    folder.write("data/recovery.kesv", divider);
    platform.restoreAnswer = RestoreAnswer::Discard;
    startRecovery(app);
    EXPECT_EQ(platform.questions.size(), 1u);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(app.sim.circuit.elements.empty());
}

TEST_F(Recovery, ACopyThatIsNoCircuitIsSetAsideNeverDeletedAndNamed) {
    // An earlier set-aside copy already holds number 1, so the new one takes 2 and the old file
    // keeps its text.
    folder.write("data/recovery-unreadable-1.kesv", "an older one");
    folder.write("data/recovery.kesv", "garbage \xFF");
    startRecovery(app);
    EXPECT_TRUE(platform.questions.empty());
    // No question is asked for a copy that does not parse; the error gives the reason in
    // parentheses and the new name.
    EXPECT_EQ(platform.errors,
              std::vector<std::string>{
                  "A copy of unsaved changes left by Kestrovale could not be read (The file is not a "
                  "valid Kestrovale circuit.). It was kept as:\n" +
                  (folder.dir() / "data" / "recovery-unreadable-2.kesv").string()});
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(test::readFile(folder.dir() / "data" / "recovery-unreadable-1.kesv"), "an older one");
    EXPECT_EQ(test::readFile(folder.dir() / "data" / "recovery-unreadable-2.kesv"), "garbage \xFF");
    // Recovery still works for this run.
    ASSERT_TRUE(loadDocumentText(app, divider, ""));
    editSomething();
    saveRecovery(app);
    EXPECT_TRUE(fs::exists(copy));
}

// Esc on the question: the copy stays for the next start, and this run keeps its own copy beside
// it, so that neither overwrites the other.
TEST_F(Recovery, ACopyPutOffStaysForTheNextStart) {
    folder.write("data/recovery.kesv", divider);
    platform.restoreAnswer = RestoreAnswer::Later;
    startRecovery(app);
    EXPECT_EQ(platform.questions.size(), 1u);
    EXPECT_NE(platform.questions[0].find("Later keeps the copy for the next start."), std::string::npos);
    EXPECT_TRUE(app.sim.circuit.elements.empty());
    ASSERT_TRUE(loadDocumentText(app, divider, ""));
    editSomething();
    saveRecovery(app);
    // The postponed copy keeps its text, and this run's changes go to recovery-2.kesv, so neither
    // overwrites the other.
    EXPECT_EQ(test::readFile(copy), divider);
    const fs::path second = folder.dir() / "data" / "recovery-2.kesv";
    EXPECT_EQ(test::readFile(second), recoveryText(app));

    // The next start offers both; the first restored, the other waits on.
    App restarted;
    restarted.platform = &platform;
    platform.questions.clear();
    platform.restoreAnswer = RestoreAnswer::Restore;
    // Only one question is asked although two copies exist; the restored one is the three-element
    // divider, and the numbered copy is left in place.
    startRecovery(restarted);
    EXPECT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(restarted.sim.circuit.elements.size(), 3u);
    EXPECT_TRUE(fs::exists(second));
}

// A copy that does not end as the program writes it is offered, but with a warning.
TEST_F(Recovery, ACopyCutShortIsOfferedWithAWarning) {
    startRecovery(app);
    ASSERT_TRUE(loadDocumentText(app, divider, ""));
    editSomething();
    saveRecovery(app);
    const std::string whole = test::readFile(copy);
    // Copies written by saveRecovery end with this marker line.
    ASSERT_TRUE(whole.ends_with("\n$ end-of-copy\n"));
    // The first pass restores the whole copy and expects no warning; the second cuts it at the
    // last line starting R 2 6 6 6, dropping the marker, and expects the cut-short warning.
    for (const std::size_t cut : {whole.size(), whole.rfind("R 2 6 6 6")}) {
        folder.write("data/recovery.kesv", whole.substr(0, cut));
        platform.questions.clear();
        App restarted;
        restarted.platform = &platform;
        startRecovery(restarted);
        ASSERT_EQ(platform.questions.size(), 1u);
        const bool warned = platform.questions[0].find("The copy is cut short") != std::string::npos;
        // Streaming cut prints the failing cut length with the message.
        EXPECT_EQ(warned, cut != whole.size()) << cut;
    }
}

// A pipe in the copy's place holds up nothing: it is set aside with the reason.
TEST_F(Recovery, APipeInTheCopysPlaceIsSetAsideWithoutWaiting) {
    // A named pipe where the copy should be would block a reader until a writer appears; it must
    // instead be renamed aside with the reason.
    ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0);
    EXPECT_TRUE(test::finishesWithoutWaitingOn(copy.string(), [&] { startRecovery(app); }));
    EXPECT_TRUE(platform.questions.empty());
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_NE(platform.errors[0].find("(not a regular file). It was kept as:\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(Recovery, OffInTheSelfCheckAndWithoutAFolder) {
    // In the self-check, startRecovery does not ask about the waiting copy, and saveRecovery does
    // not replace it, as the unchanged divider text shows.
    app.selfCheck = true;
    folder.write("data/recovery.kesv", divider);
    startRecovery(app);
    EXPECT_TRUE(platform.questions.empty());
    ASSERT_TRUE(loadDocumentText(app, divider, ""));
    editSomething();
    saveRecovery(app);
    EXPECT_EQ(test::readFile(copy), divider);

    App other;
    other.platform = &platform;
    // With no recovery folder, starting recovery asks nothing.
    platform.recovery.clear();
    startRecovery(other);
    EXPECT_TRUE(platform.questions.empty());
}

// The program is killed with unsaved changes; started again, it restores them, and one Save
// puts exactly what was on screen into the original file.
TEST_F(Recovery, AKilledProgramsChangesComeBackAndSaveToTheOriginalFile) {
    const std::string saved = folder.write("divider.kesv", divider);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::fflush(nullptr);
    // Output was flushed just before the fork, so buffered text is not written by both processes.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child does the editing, writes the on-screen text through the pipe (length first), then
    // blocks until killed; on failure, _exit with its own code avoids running the test's exit and
    // teardown code in the child.
    if (child == 0) {
        ::close(pipeEnds[0]);
        startRecovery(app);
        if (!openDocumentFile(app, saved)) ::_exit(2);
        runCommand(app, CommandSelectAll);
        runCommand(app, CommandDuplicate);
        runCommand(app, CommandRotateRight);
        saveRecovery(app);
        const std::string shown = onScreen();
        const std::size_t size = shown.size();
        if (::write(pipeEnds[1], &size, sizeof size) != sizeof size ||
            ::write(pipeEnds[1], shown.data(), size) != ssize_t(size))
            ::_exit(3);
        for (;;)
            ::pause(); // until killed
    }
    ::close(pipeEnds[1]);
    std::size_t size = 0;
    ASSERT_EQ(::read(pipeEnds[0], &size, sizeof size), ssize_t(sizeof size));
    std::string shown(size, '\0');
    // A pipe read can return fewer bytes than asked, so reading loops until the whole announced
    // length has arrived.
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = ::read(pipeEnds[0], shown.data() + got, size - got);
        ASSERT_GT(n, 0);
        got += std::size_t(n);
    }
    ::close(pipeEnds[0]);
    // SIGKILL ends the child with no chance to clean up, leaving the copy as the only record of
    // the edits; waitpid reaps it and confirms it died by that signal.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(test::readFile(saved), divider); // the kill lost nothing on disk

    // The parent's app never edited anything, so this start plays the restarted program and finds
    // the child's copy.
    startRecovery(app); // the restart
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_NE(platform.questions[0].find("\"divider.kesv\""), std::string::npos);
    EXPECT_EQ(app.document.path, saved);
    EXPECT_TRUE(app.document.modified);
    EXPECT_EQ(windowTitle(app), "Kestrovale – divider.kesv •");
    // The restored path lets Save write without a dialog; the file must then match the child's
    // screen, and the copy must be gone.
    ASSERT_TRUE(saveDocument(app, false));
    EXPECT_TRUE(platform.fileDialogs.empty());
    EXPECT_EQ(test::readFile(saved), shown);
    EXPECT_FALSE(fs::exists(copy));
}

} // namespace
} // namespace kestrovale
