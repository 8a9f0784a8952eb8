/*
 * Drives keyboard shortcuts and numbered commands through the editing fixture's simulated user and
 * platform, then reads back the circuit's element lines, the status bar, the undo stack and the
 * app's flags. In lines() a trailing * marks a selected element, so each expected list shows both
 * what a key did and what it left selected. The parameterised Shortcuts suite starts every key
 * from the same circuit, a selected resistor above an unselected wire, so its rows differ only by
 * the key's effect. The plain tests cover run and pause, zoom, single step, undo and redo, the
 * clipboard's paste rules, wire colours, display switches, saving, and the redraw after any
 * command number.
 */
#include "app/commands.h"

#include "app/editing_fixture.h"
#include "app/surfaces/status_bar.h"
#include "editor/history.h"
#include "sim/resistive.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrovale {
namespace {

using Lines = std::vector<std::string>;

// Only ctrl is set and the other modifiers keep their defaults, so this means Ctrl alone;
// Ctrl+Shift needs its own initialiser, as the redo and save-as tests write it.
constexpr KeyModifiers ctrl{.ctrl = true};

class Commands : public test::EditingTest {
  protected:
    // The fake clock is passed in so the message is read as the status bar would show it at the
    // clock's current time.
    std::string status() { return statusBarMessage(app, platform.clock).text; }
    // Tests compare this count before and after a command to tell whether the command recorded an
    // undo step.
    std::size_t undoSteps() const { return app.editor.history.undoStack.size(); }
};

struct ShortcutCase {
    const char* name;
    Key key;
    KeyModifiers modifiers;
    Lines expected; // after the key, from one selected R 0 0 4 0 and an unselected wire
};

// Lets googletest print a failing parameter by its case name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ShortcutCase& c) {
    return out << c.name;
}

// Worked from R 0 0 4 0: R turns it a quarter about its centre (2, 0) to 2 -2 2 2, Shift+R the
// other way to 2 2 2 -2, F swaps the ends, Down moves it one grid unit, and Ctrl+D adds a copy
// offset by (2, 2) as R2, which takes the selection. Ctrl with R, F or Delete changes nothing, and
// Ctrl+Z has no step to undo yet.
const ShortcutCase shortcuts[] = {
    {"RRotatesRight", Key::R, {}, {"R 2 -2 2 2 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"ShiftRRotatesLeft", Key::R, {.shift = true}, {"R 2 2 2 -2 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"FReversesPolarity", Key::F, {}, {"R 4 0 0 0 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"DeleteDeletes", Key::Delete, {}, {"W 0 6 4 6 0 0"}},
    {"BackspaceDeletes", Key::Backspace, {}, {"W 0 6 4 6 0 0"}},
    {"ArrowsMove", Key::Down, {}, {"R 0 1 4 1 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"CtrlASelectsAll", Key::A, ctrl, {"R 0 0 4 0 0 0 R1 *", "W 0 6 4 6 0 0 *"}},
    {"CtrlXCuts", Key::X, ctrl, {"W 0 6 4 6 0 0"}},
    {"CtrlDDuplicates", Key::D, ctrl, {"R 0 0 4 0 0 0 R1", "W 0 6 4 6 0 0", "R 2 2 6 2 0 0 R2 *"}},
    {"CtrlZUndoesNothingYet", Key::Z, ctrl, {"R 0 0 4 0 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"CtrlRDoesNotRotate", Key::R, ctrl, {"R 0 0 4 0 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"CtrlFDoesNotMirror", Key::F, ctrl, {"R 0 0 4 0 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"CtrlDeleteDoesNotDelete", Key::Delete, ctrl, {"R 0 0 4 0 0 0 R1 *", "W 0 6 4 6 0 0"}},
    {"EscapeClearsTheSelection", Key::Escape, {}, {"R 0 0 4 0 0 0 R1", "W 0 6 4 6 0 0"}},
};

class Shortcuts : public Commands, public testing::WithParamInterface<ShortcutCase> {};

// The click at (2, 0) hits the resistor's middle, so it alone is selected; every row that keeps
// the wire shows it unmarked.
TEST_P(Shortcuts, ActOnTheSelection) {
    load("R 0 0 4 0 0 0 1 \"R1\"\nW 0 6 4 6 0 0 2 \"\"\n");
    user.click({2, 0});
    user.key(GetParam().key, GetParam().modifiers);
    EXPECT_EQ(lines(), GetParam().expected);
}

// Each instance is named Keys/Shortcuts.ActOnTheSelection/<case name>, so case names must stay
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, Shortcuts, testing::ValuesIn(shortcuts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, SpaceAndF5RunAndPauseButNotWithCtrlNorInTheWaveformsView) {
    // A non-zero clock shows that starting the run copies the clock into lastFrameTime; the old
    // error shows that starting the run clears it.
    platform.clock = 7;
    app.sim.error = "old";
    user.key(Key::Space);
    EXPECT_TRUE(app.simRunning);
    EXPECT_TRUE(app.sim.error.empty());
    EXPECT_EQ(app.lastFrameTime, 7);
    user.key(Key::F5);
    EXPECT_FALSE(app.simRunning);
    // Ctrl+F5 and Ctrl+Space must not toggle, so the run stays paused.
    user.key(Key::F5, ctrl);
    user.key(Key::Space, ctrl);
    EXPECT_FALSE(app.simRunning);
    // With the waveforms view open, neither the keys nor the Run command itself start the
    // simulation.
    app.waveformsOpen = true;
    user.key(Key::Space);
    user.key(Key::F5);
    runCommand(app, CommandRun);
    EXPECT_FALSE(app.simRunning);
}

TEST_F(Commands, TheWaveformsViewTakesOnlyItsOwnKeys) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    user.click({2, 0});
    app.waveformsOpen = true;
    // Outside the waveforms view each of these keys, and Ctrl+A and Ctrl+X below, would change the
    // selection, the circuit or the tool; here the resistor stays selected and unchanged and the
    // tool stays Select.
    for (const Key key : {Key::R, Key::F, Key::Delete, Key::Left, Key::W})
        user.key(key);
    user.key(Key::A, ctrl);
    user.key(Key::X, ctrl);
    EXPECT_EQ(lines(), Lines{"R 0 0 4 0 0 0 R1 *"});
    EXPECT_EQ(app.editor.currentTool, SelectTool);
}

TEST_F(Commands, ToolKeysChooseTheWireAndGroundTools) {
    // A non-zero rotation shows that choosing the wire tool keeps it while choosing the ground
    // tool resets it to 0.
    app.editor.placementRotation = 2;
    user.key(Key::W);
    EXPECT_EQ(app.editor.currentTool, KindWire);
    EXPECT_EQ(app.editor.placementRotation, 2);
    user.key(Key::G);
    EXPECT_EQ(app.editor.currentTool, KindGround);
    EXPECT_EQ(app.editor.placementRotation, 0);
    user.key(Key::Escape);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
}

TEST_F(Commands, ZoomKeysZoomAboutTheCanvasCentreAndHomeFits) {
    const FloatRect& c = app.areas.canvas;
    const FloatPoint centre{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    // The grid point under the canvas centre is recorded so the check after Plus, Minus, Minus can
    // show the zoom kept that point fixed to within 1e-4 grid units.
    const FloatPoint before = pixelToGrid(app.view, centre.x, centre.y);
    user.key(Key::Plus);
    EXPECT_FLOAT_EQ(app.view.scale, 25);
    user.key(Key::Minus);
    user.key(Key::Minus);
    EXPECT_FLOAT_EQ(app.view.scale, 16);
    const FloatPoint after = pixelToGrid(app.view, centre.x, centre.y);
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
    // Home fits the view; for this empty circuit in the fixture's canvas that gives a scale of 34.
    user.key(Key::Home);
    EXPECT_FLOAT_EQ(app.view.scale, 34);
}

TEST_F(Commands, SingleStepRunsAQuarterOfAFrameAndPauses) {
    load("R 0 0 4 0 0 0 1 \"R1\"\nGND 0 0 0 1 0 0 2 \"\"\n");
    const struct {
        double speed;
        int steps;
    } cases[] = {{0.55, 23}, {0, 1}};
    for (const auto& c : cases) {
        app.sim.reset();
        app.speed = c.speed;
        app.simRunning = true;
        user.key(Key::Period);
        EXPECT_FALSE(app.simRunning);
        EXPECT_NEAR(app.sim.time, c.steps * app.sim.dt, app.sim.dt / 10) << c.speed;
    }
}

TEST_F(Commands, ResetReturnsToTimeZeroAndSaysSo) {
    load("R 0 0 4 0 0 0 1 \"R1\"\nGND 0 0 0 1 0 0 2 \"\"\n");
    runCommand(app, CommandSingleStep);
    // ASSERT stops the test if the step left time at 0, where the reset check would prove nothing.
    ASSERT_GT(app.sim.time, 0);
    // Ctrl+R resets the simulation instead of rotating, the counterpart of CtrlRDoesNotRotate in
    // the shortcut table.
    user.key(Key::R, ctrl);
    EXPECT_EQ(app.sim.time, 0);
    EXPECT_EQ(status(), "Simulation reset (t = 0).");
}

TEST_F(Commands, UndoAndRedoSayWhenThereIsNothingAndLeaveTheCircuitSettingsAlone) {
    // With an empty history both keys only report in the status bar that there is nothing to do.
    user.key(Key::Z, ctrl);
    EXPECT_EQ(status(), "Nothing to undo.");
    user.key(Key::Y, ctrl);
    EXPECT_EQ(status(), "Nothing to redo.");

    // The $ lines set speed, time step and a scope trace; they are checked at the end to show that
    // undo and redo restore only elements, not these circuit settings.
    load("$ speed 0.3\n$ dt 1e-4\n$ scope 1 0\nR 0 0 4 0 0 0 1 \"R1\"\n");
    user.click({2, 0});
    user.key(Key::Delete);
    user.key(Key::Z, ctrl);
    EXPECT_EQ(lines(), Lines{"R 0 0 4 0 0 0 R1"});
    // Ctrl+Shift+Z redoes the delete, leaving no elements.
    user.key(Key::Z, {.ctrl = true, .shift = true});
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(app.speed, 0.3);
    EXPECT_EQ(app.sim.dt, 1e-4);
    EXPECT_EQ(app.scope.traces.size(), 1u);
}

TEST_F(Commands, CopyAlsoGoesToTheSystemClipboardAndPasteOutsideTheCanvasOffsetsByTwo) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    user.click({2, 0});
    user.key(Key::C, ctrl);
    EXPECT_EQ(status(), "Copied items: 1");
    // The system clipboard receives the element in the same line form the loader reads.
    EXPECT_NE(platform.clipboard->text.find("R 0 0 4 0 0 0 1 \"R1\""), std::string::npos);
    // With the pointer out of the window each paste lands offset by (2, 2) from the copied
    // position, so two pastes stack on the same spot as R2 and R3, only the last selected.
    windowLeave(app);
    user.key(Key::V, ctrl);
    user.key(Key::V, ctrl);
    EXPECT_EQ(lines(), (Lines{"R 0 0 4 0 0 0 R1", "R 2 2 6 2 0 0 R2", "R 2 2 6 2 0 0 R3 *"}));
    // One undo step per paste; the copy records none.
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(Commands, DuplicateLeavesTheClipboardAsItWas) {
    load("R 0 0 4 0 0 0 1 \"R1\"\nC 0 5 4 5 0 0 2 \"C1\"\n");
    user.click({2, 0});
    user.key(Key::C, ctrl);
    // The clipboard text after copying R1 is kept so the check after Ctrl+D on C1 can show it
    // unchanged.
    const std::string copied = platform.clipboard->text;
    user.click({2, 5});
    user.key(Key::D, ctrl);
    EXPECT_EQ(platform.clipboard->text, copied);
    windowLeave(app);
    user.key(Key::V, ctrl);
    // Paste still brings the copy of R1, renamed R2, not the duplicated capacitor.
    EXPECT_EQ(lines().back(), "R 2 2 6 2 0 0 R2 *");
    // Nothing selected: nothing to duplicate, whatever the clipboard holds.
    user.key(Key::Escape);
    // Escape cleared the selection, so Ctrl+D must add no undo step.
    const std::size_t steps = undoSteps();
    user.key(Key::D, ctrl);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(Commands, PasteFollowsTheSystemClipboard) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    user.click({2, 0});
    user.key(Key::C, ctrl);
    windowLeave(app);
    // A circuit copied in another window, or sent in a message.
    platform.copyText("Kestrovale 1\r\nC 10 0 14 0 0 0 7 \"C3\" c=1e-6\r\n");
    user.key(Key::V, ctrl);
    // The foreign text, with CRLF line ends and designator C3, pastes offset by (2, 2), selected
    // and renamed C1 instead of keeping C3.
    EXPECT_EQ(lines().back(), "C 12 2 16 2 0 0 C1 *");
    // Copied elsewhere after R1: the program's own copy no longer pastes.
    platform.copyText("Dear students, see the attached circuit.");
    // ASSERT here because the key press below only tests something if canPaste already refuses
    // this text.
    ASSERT_FALSE(canPaste(app));
    user.key(Key::V, ctrl);
    // R1 and the pasted C1 remain and nothing is added; the status explains why.
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_EQ(status(), "The clipboard holds no circuit.");
    // Where there is no system clipboard, the program's own copy serves.
    platform.clipboard.reset();
    user.key(Key::V, ctrl);
    // With no system clipboard the copy of R1 taken at the start pastes, as R2.
    EXPECT_EQ(lines().back(), "R 2 2 6 2 0 0 R2 *");
}

// Prose whose lines read as elements: a tag first and at least eight words.
TEST_F(Commands, ProseOnTheClipboardPastesNothing) {
    // The samples are an English sentence, a Slovak one whose first word is the single letter V, a
    // sentence that begins with the header's word, and a header line carrying extra words followed
    // by a well-formed resistor line; none may pass canPaste or paste, so one valid element line
    // is not enough after such a header.
    const char* prose[] = {"I think we should meet in the lab on Monday at ten.",
                           "V pondelok o desiatej sa stretneme v laboratóriu, dobre?",
                           "Kestrovale is what we use in the lab on Monday at ten.",
                           "Kestrovale 1 is the header\nR 0 0 4 0 0 0 1 \"R1\""};
    // These attempts are made with the pointer over the canvas, unlike the windowLeave pastes
    // above.
    user.moveTo({3, 3});
    for (const char* text : prose) {
        platform.copyText(text);
        EXPECT_FALSE(canPaste(app)) << text;
        user.key(Key::V, ctrl);
        EXPECT_TRUE(lines().empty()) << text;
    }
    // Refused pastes leave no undo step and do not mark the document modified.
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(app.document.modified);
}

TEST_F(Commands, ACircuitWithoutElementsPastesNothingAndLeavesNoUndoStep) {
    // A proper header but no element line is refused like prose, with the same status.
    platform.copyText("Kestrovale 1\nthis is not an element\n");
    user.moveTo({3, 3});
    user.key(Key::V, ctrl);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(app.document.modified);
    EXPECT_EQ(status(), "The clipboard holds no circuit.");
}

TEST_F(Commands, WireColourAppliesToTheSelectedWiresOnly) {
    load("W 0 0 4 0 0 0 1 \"\"\nW 0 2 4 2 0 0 2 \"\"\nR 0 4 4 4 0 0 3 \"R1\"\n");
    // CommandWireColour0 + 4 applies colour 4; with nothing selected nothing is coloured and no
    // step is recorded.
    runCommand(app, CommandWireColour0 + 4);
    EXPECT_EQ(undoSteps(), 0u); // no wire selected: nothing to colour
    user.key(Key::A, ctrl);
    // Ctrl+A selects all three, then the Ctrl-click on the second wire's middle takes it out,
    // leaving the first wire and the resistor; only the first wire gets colour 4, the second keeps
    // 0, and the change is one undo step.
    user.click({2, 2}, {.ctrl = true});
    runCommand(app, CommandWireColour0 + 4);
    EXPECT_EQ(elements()[0]->props[0].value, 4);
    EXPECT_EQ(elements()[1]->props[0].value, 0);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_TRUE(app.document.modified);
}

TEST_F(Commands, TogglePressClicksTheOnlySelectedElement) {
    load("S 0 0 4 0 0 0 1 \"S1\"\nPB 0 4 4 4 0 0 2 \"PB1\"\n");
    // A box drag selects without pressing anything; the command then sets the switch's first
    // property to 1.
    user.drag({-1, -1}, {5, 1}); // selected by a box, which clicks nothing
    runCommand(app, CommandTogglePress);
    EXPECT_EQ(elements()[0]->props[0].value, 1);
    // The push button is momentary, so after the command it is open again.
    user.drag({-1, 3}, {5, 5});
    runCommand(app, CommandTogglePress); // a momentary press
    EXPECT_FALSE(static_cast<const PushButton&>(*elements()[1]).isClosed());
    // With both selected the command does nothing, so the switch keeps 1 instead of flipping back.
    user.key(Key::A, ctrl);
    runCommand(app, CommandTogglePress);
    EXPECT_EQ(elements()[0]->props[0].value, 1);
}

TEST_F(Commands, DisplaySwitchesToggleAndAreSaved) {
    test::MemoryStore store;
    // Each toggle must write the preferences, which store.writes counts.
    app.settingsStore = &store;
    const struct {
        int id;
        bool Settings::*flag;
    } switches[] = {{CommandShowValues, &Settings::showValues},
                    {CommandCurrentDots, &Settings::currentDots},
                    {CommandMeterPanel, &Settings::meterPanel},
                    {CommandAnsiSymbols, &Settings::iecSymbols}};
    for (const auto& s : switches) {
        const bool before = app.settings.*s.flag;
        const int writes = store.writes;
        runCommand(app, s.id);
        EXPECT_NE(app.settings.*s.flag, before) << s.id;
        EXPECT_GT(store.writes, writes) << s.id;
    }
    // The ANSI switch clears iecSymbols while the store keeps the opposite sense, so SymbolsANSI
    // becomes 1.
    EXPECT_EQ(store.values["SymbolsANSI"], 1);
    const float canvasBottom = app.areas.canvas.bottom;
    // Showing the scope strip takes its space from the bottom of the canvas.
    runCommand(app, CommandScopeStrip);
    EXPECT_TRUE(app.scopeVisible);
    EXPECT_LT(app.areas.canvas.bottom, canvasBottom);
}

TEST_F(Commands, NewStartsAnEmptyCircuitWithoutHistoryAtFullSize) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    user.click({2, 0});
    user.key(Key::Delete);
    // The delete left an undo step, so the Nothing to undo status after Ctrl+N shows that New
    // drops the history.
    app.document.modified = false;
    user.key(Key::N, ctrl);
    EXPECT_TRUE(lines().empty());
    EXPECT_FLOAT_EQ(app.view.scale, 22);
    user.key(Key::Z, ctrl);
    EXPECT_EQ(status(), "Nothing to undo.");
}

TEST_F(Commands, SaveKeysSaveOrAskForANameAndExitAsksTheWindowToClose) {
    test::ScratchFolder folder;
    // The fake dialog answers with this path, so the first Ctrl+S on an unnamed document shows one
    // dialog and saves under it.
    platform.chosenPath = folder.path("saved.kesv");
    user.key(Key::S, ctrl);
    EXPECT_EQ(app.document.path, *platform.chosenPath);
    user.key(Key::S, ctrl);
    EXPECT_EQ(platform.fileDialogs.size(), 1u); // saved under its name
    user.key(Key::S, {.ctrl = true, .shift = true});
    // Ctrl+Shift+S asks for a name even though the document already has one.
    EXPECT_EQ(platform.fileDialogs.size(), 2u);
    runCommand(app, CommandExit);
    // Exit sends one close request to the window instead of closing it.
    EXPECT_EQ(platform.closeRequests, 1);
}

TEST_F(Commands, EveryNumberEndsWithARedraw) {
    for (const int id :
         {int(CommandHelp), int(CommandAbout), int(CommandProperties), int(CommandSettings), 12345}) {
        app.redrawRequested = false;
        runCommand(app, id);
        EXPECT_TRUE(app.redrawRequested) << id;
    }
}

TEST_F(Commands, ModeCommandsSwitchTheComponentSet) {
    runCommand(app, CommandModeBasic);
    EXPECT_EQ(app.settings.mode, ModeBasic);
    runCommand(app, CommandModeExtended);
    EXPECT_EQ(app.settings.mode, ModeExtended);
}

} // namespace
} // namespace kestrovale
