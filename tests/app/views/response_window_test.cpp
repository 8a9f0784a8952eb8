/*
 * Drives the frequency response view as a user would, through toolbar tabs, keys, menus, the
 * settings window and the mouse, and checks its state, status line, drawn texts and exported
 * files. Most tests load the low-pass circuit below and open the view, which starts a sweep whose
 * traces, frequencies and markers then sit in app.response. Reopening reuses a result until the
 * circuit changes. The input and the range live in app.responseSweep and are saved with the
 * circuit. The last two tests set the platform clock to advance on every read, so that a sweep
 * spreads over several frames.
 */
#include "app/views/response_window.h"

#include "app/commands.h"
#include "app/dialogs/settings_window.h"
#include "app/frame.h"
#include "app/surfaces/menus.h"
#include "app/surfaces/toolbar.h"
#include "app/views/instruments.h"
#include "app/views/views_fixture.h"
#include "support/files.h"
#include "support/ladder_circuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

// Designated initialisation sets only ctrl; every other modifier keeps its default value.
constexpr KeyModifiers ctrl{.ctrl = true};

// A generator into 1 kΩ and 1 µF, a voltmeter across the capacitor: a low-pass with its corner
// at 159 Hz. A battery besides, on its own.
constexpr const char* lowPass = "AC 0 4 0 0 0 0 1 \"G1\" amp=1\n"
                                "R 0 0 4 0 0 0 2 \"R1\" r=1000\n"
                                "C 4 0 4 4 0 0 3 \"C1\" c=1e-6\n"
                                "W 4 4 0 4 0 0 4 \"\"\n"
                                "GND 0 4 0 5 0 0 5 \"\"\n"
                                "VM 8 0 8 4 0 0 6 \"V1\"\n"
                                "W 4 0 8 0 0 0 7 \"\"\n"
                                "W 4 4 8 4 0 0 8 \"\"\n"
                                "BAT 12 4 12 0 0 0 9 \"B1\" v=1.5\n";

using test::centre;

class ResponseWindow : public test::ViewsTest {
  protected:
    // Uses checked access, so a test whose sweep produced no trace fails loudly instead of reading
    // past an empty list.
    const ResponseTrace& trace() const { return app.response.traces.at(0); }
    // Presses the toolbar's tab for `command`, as laid out by the last paint.
    void pressTab(int command) {
        // The tab rectangles come from the toolbar layout, which only a paint fills in, so the
        // helper paints before it looks up the tab.
        paint();
        const auto& items = app.toolbar.items;
        const auto tab = std::ranges::find(items, command, &ToolbarItem::commandId);
        // A failed ASSERT here returns only from this helper; the calling test goes on running.
        ASSERT_NE(tab, items.end());
        const FloatPoint at = centre(tab->itemRect);
        windowPress(app, int(at.x), int(at.y));
    }
};

TEST_F(ResponseWindow, TheTabComputesOnOpeningAndAgainOnlyAfterAChange) {
    load(lowPass);
    pressTab(CommandFrequencyResponse);
    ASSERT_TRUE(app.responseOpen);
    ASSERT_TRUE(app.response.valid);
    EXPECT_EQ(status(), "Frequency response computed: 1 Hz … 1 MHz, 301 points (input G1)");
    // The corner of the RC low-pass is 1/(2πRC). With R = 1 kΩ and C = 1 µF, RC = 1e-3 s, which
    // gives about 159.15 Hz.
    EXPECT_NEAR(trace().markers.upperCutoff, 1 / (2 * 3.141592653589793e-3), 0.02);
    paint();
    EXPECT_TRUE(drew("Bode plot"));
    EXPECT_TRUE(drew("V1"));

    // This value survives only if reopening the view does not recompute, which is what the check
    // after the reopen shows.
    app.response.viewFrom = 10; // gone at the next computation
    user.key(Key::Escape);
    EXPECT_FALSE(app.responseOpen);
    pressTab(CommandFrequencyResponse);
    EXPECT_EQ(app.response.viewFrom, 10);

    pressTab(CommandSchematic);
    EXPECT_FALSE(app.responseOpen);
    user.click({2, 0});
    user.key(Key::Down); // moves R1 off its wires: nothing drives the capacitor now
    pressTab(CommandFrequencyResponse);
    // R1 was moved, so the reopen recomputes, and the new sweep puts the view back at its start of
    // 1 Hz.
    EXPECT_EQ(app.response.viewFrom, 1);
    EXPECT_EQ(trace().gain.front(), silentGain);
}

TEST_F(ResponseWindow, OneViewOfResultsAtATime) {
    load(lowPass);
    runCommand(app, CommandFrequencyResponse);
    user.key(Key::T, ctrl); // to the Waveforms view
    EXPECT_TRUE(app.waveformsOpen);
    EXPECT_FALSE(app.responseOpen);
    runCommand(app, CommandFrequencyResponse);
    EXPECT_FALSE(app.waveformsOpen);
    EXPECT_TRUE(app.responseOpen);
    // While a results view is open, the canvas area holds the fixed rectangle expected here.
    // Returning to the schematic gives it a positive right edge again.
    EXPECT_EQ(app.areas.canvas, (FloatRect{-9, -9, -9, -9}));
    runCommand(app, CommandSchematic);
    EXPECT_FALSE(app.waveformsOpen || app.responseOpen);
    EXPECT_GT(app.areas.canvas.right, 0);
}

TEST_F(ResponseWindow, KeysRecomputeShowTheWholeSweepAndLeave) {
    load(lowPass);
    runCommand(app, CommandFrequencyResponse);
    app.response.viewFrom = 10;
    user.key(Key::Home);
    EXPECT_EQ(app.response.viewFrom, 1);
    // Emptying the traces by hand shows whether a key really recomputes, since only a new sweep
    // refills them.
    app.response.traces.clear(); // a recomputation brings it back
    user.key(Key::F5);
    EXPECT_EQ(app.response.traces.size(), 1u);
    app.response.traces.clear();
    user.key(Key::Space, ctrl);
    // Ctrl+Space starts no sweep in this view, while plain Space does one, and it leaves the
    // simulation stopped.
    EXPECT_TRUE(app.response.traces.empty());
    user.key(Key::Space);
    EXPECT_EQ(app.response.traces.size(), 1u);
    EXPECT_FALSE(app.simRunning);
    user.key(Key::Escape);
    EXPECT_FALSE(app.responseOpen);
}

// The context menu chooses the input and the range; both are saved with the circuit.
TEST_F(ResponseWindow, TheMenuChoosesTheInputAndTheRange) {
    load(lowPass);
    runCommand(app, CommandFrequencyResponse);
    paint();
    // The platform stub answers the next menu with this command. The input entries are numbered
    // from CommandResponseInput0 in submenu order, so +1 picks B1, the second entry.
    platform.menuChoice = CommandResponseInput0 + 1; // the battery
    rightClickAt(centre(app.responseLayout.magnitude));
    ASSERT_EQ(platform.menus.size(), 1u);
    const Menu& menu = platform.menus[0];
    ASSERT_EQ(menu.size(), 10u);
    EXPECT_EQ(menu[0].text, "▶  Recalculate\tF5");
    const MenuItem& inputs = menu[3];
    EXPECT_EQ(inputs.text, "Input source");
    ASSERT_EQ(inputs.submenu.size(), 2u);
    EXPECT_EQ(inputs.submenu[0].text, "G1 – AC source");
    EXPECT_TRUE(inputs.submenu[0].checked);
    EXPECT_EQ(inputs.submenu[1].text, "B1 – Battery");
    EXPECT_EQ(menu[4].submenu[0].text, "1 Hz … 1 MHz");
    EXPECT_TRUE(menu[4].submenu[0].checked);
    EXPECT_EQ(menu[6].id, CommandExportResponseCsv);
    EXPECT_FALSE(menu[6].disabled);

    // 9 is the id that B1 carries in the circuit text, so the choice is stored by element id.
    EXPECT_EQ(app.responseSweep.inputId, 9);
    EXPECT_EQ(app.response.inputName, "B1");
    EXPECT_TRUE(app.document.modified);
    EXPECT_EQ(trace().gain.front(), silentGain); // the battery stands apart: nothing reaches V1

    // The third range entry sets a sweep from 20 Hz to 20 kHz.
    runCommand(app, CommandResponseRange0 + 2);
    EXPECT_EQ(app.response.frequencies.front(), 20);
    EXPECT_NEAR(app.response.frequencies.back(), 2e4, 1e-6);
    const std::string saved = documentText(elements(), documentSettings(app));
    // The saved line carries the start, the end, the points per decade (50) and the input id (9).
    EXPECT_NE(saved.find("$ ac 20 20000 50 9\n"), std::string::npos) << saved;

    // Loaded again, the circuit sweeps as it was saved; the view recomputes at once.
    load(saved.substr(saved.find('\n') + 1));
    EXPECT_EQ(app.responseSweep, (ResponseSweep{20, 2e4, 50, 9}));
    EXPECT_EQ(app.response.inputName, "B1");
    EXPECT_FALSE(app.document.modified);
}

TEST_F(ResponseWindow, TheSettingsWindowEditsTheRangeAndTheDensity) {
    load(lowPass);
    runCommand(app, CommandFrequencyResponse);
    editSetting(app, SettingResponseFrom, "10");
    editSetting(app, SettingResponsePoints, "20");
    EXPECT_EQ(app.response.frequencies.front(), 10);
    // 10 Hz to 1 MHz is 5 decades. At 20 points a decade that gives 5 × 20 + 1 = 101 frequencies,
    // counting both ends.
    EXPECT_EQ(app.response.frequencies.size(), 5u * 20 + 1);
    EXPECT_TRUE(app.document.modified);
    // A range turned round is not taken; the field shows the range again.
    editSetting(app, SettingResponseTo, "5");
    EXPECT_EQ(app.responseSweep.to, 1e6);
    EXPECT_EQ(settingsEditText(app, SettingResponseTo), "1 MHz");
    editSetting(app, SettingResponsePoints, "0");
    // A density of zero is rejected just like the reversed range, so the earlier 20 stays.
    EXPECT_EQ(app.responseSweep.pointsPerDecade, 20);
}

TEST_F(ResponseWindow, AFailureIsAWarningAndLeavesNothingDrawn) {
    load("R 0 0 4 0 0 0 1 \"R1\" r=1000\nVM 0 0 4 0 0 0 2 \"V1\"\n");
    runCommand(app, CommandFrequencyResponse);
    EXPECT_FALSE(app.response.valid);
    // rfind with position 0 returning 0 is a prefix test: the message must start with this text.
    EXPECT_EQ(status().rfind("No input source.", 0), 0u) << status();
    EXPECT_TRUE(app.status.isWarning);
    paint();
    EXPECT_TRUE(
        drew("No frequency response – add a voltmeter or a voltage probe and a generator, and press F5."));
}

TEST_F(ResponseWindow, TheTableThePictureAndTheNetlistGoThroughTheSaveDialog) {
    test::ScratchFolder folder;
    load(lowPass);
    runCommand(app, CommandExportResponseCsv);
    // Exporting before any sweep opens no save dialog at all.
    EXPECT_TRUE(platform.fileDialogs.empty()); // nothing computed yet

    runCommand(app, CommandFrequencyResponse);
    platform.chosenPath = folder.path("low-pass.csv");
    runCommand(app, CommandExportResponseCsv);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].defaultExtension, "csv");
    const std::string csv = test::readFile(*platform.chosenPath);
    // Columns are separated by semicolons and rows end in CRLF. The first row is 1 Hz, where ωRC =
    // 2π·1e-3 ≈ 0.00628. That gives a phase of −atan(0.00628) ≈ −0.36° and a gain of −10·log10(1 +
    // 0.00628²) ≈ −0.00017 dB.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "f [Hz];V1: |H| [dB];V1: φ [°]\r\n1;-0.000172318;-0.359995\r\n",
                        0),
              0u)
        << csv.substr(0, 60);
    EXPECT_EQ(status(), "Saved: " + *platform.chosenPath);

    platform.chosenPath = folder.path("low-pass.png");
    runCommand(app, CommandExportResponseImage);
    ASSERT_EQ(platform.pictures.size(), 1u);
    EXPECT_EQ(platform.fileDialogs.back().proposedName, "frequency-response.png");
    const Picture& picture = platform.pictures[0].second;
    EXPECT_EQ(picture.width, 2 * 1440);
    picture.draw(gfx);
    EXPECT_TRUE(drew("V1"));
    EXPECT_TRUE(drew("1 kHz"));

    platform.chosenPath = folder.path("low-pass.cir");
    runCommand(app, CommandExportSpice);
    const std::string netlist = test::readFile(*platform.chosenPath);
    // The generator G1 with amp=1 becomes voltage source VG1 with an AC magnitude of 1, and the
    // default sweep becomes 50 points a decade from 1 Hz to 1 MHz.
    EXPECT_NE(netlist.find("VG1 1 0 DC 0 AC 1\n"), std::string::npos) << netlist;
    EXPECT_NE(netlist.find("\n.ac dec 50 1 1000000\n"), std::string::npos);
}

TEST_F(ResponseWindow, TheMouseMovesTheCursorAndTheWindow) {
    load(lowPass);
    runCommand(app, CommandFrequencyResponse);
    paint();
    const FloatRect plot = app.responseLayout.magnitude;
    const float width = plot.right - plot.left;
    const int x = int(plot.left + width / 2), y = int(plot.top + 50);
    windowMove(app, x, y);
    windowPress(app, x, y);
    windowRelease(app);
    // The plot's axis is logarithmic from 1 Hz to 1 MHz, so its middle lies at 10^3, which is 1
    // kHz.
    EXPECT_NEAR(std::log10(app.response.cursorFrequency), 3, 0.01);
    EXPECT_FALSE(app.response.cursorDragging);
    EXPECT_EQ(cursorAt(app, x, y), CursorShape::Cross);
    EXPECT_EQ(cursorAt(app, x, int(plot.top) - 30), CursorShape::Arrow);

    windowWheel(app, x, y, 120);
    // One wheel step up at the middle moves the view's start from 10^0 to about 10^0.6.
    EXPECT_NEAR(std::log10(app.response.viewFrom), 0.6, 0.01);
    windowButtonDown(app, MouseButton::Right, x, y);
    windowMove(app, x + 10, y);
    windowMove(app, x + int(width / 2), y);
    windowButtonUp(app, MouseButton::Right, x + int(width / 2), y);
    // Dragging right by half the plot width pans the view back to its start of 1 Hz.
    EXPECT_NEAR(app.response.viewFrom, 1, 1e-6);
    EXPECT_TRUE(platform.menus.empty()) << "a drag opens no menu";
}

// A sweep of a large circuit that takes longer than its first slice shows its progress; Esc keeps
// what is done.
TEST_F(ResponseWindow, ALongSweepShowsItsProgressAndEscKeepsWhatIsDone) {
    const std::string probe = "PROBE 3 0 3 -2 0 0 9999 \"P\"\n"; // on the first stage
    // The ladder text begins with a header line that load does not take, so the header's length is
    // cut off before the probe is added.
    load(test::ladderCircuit(1000, 40).substr(std::string("Kestrovale 1\n").size()) + probe);
    // Each clock read advances 50 ms, so the sweep of the large ladder outlasts its first slice
    // and is still running after the command.
    platform.advancePerRead = 0.05;
    runCommand(app, CommandFrequencyResponse);
    ASSERT_TRUE(responseComputing(app));
    EXPECT_EQ(status().rfind("Computing the frequency response… ", 0), 0u) << status();
    advanceFrame(app);
    user.key(Key::Escape);
    EXPECT_FALSE(responseComputing(app));
    EXPECT_TRUE(app.responseOpen);
    ASSERT_TRUE(app.response.valid);
    // Esc ends the sweep early, so fewer than the full 301 frequencies are kept, but the result
    // stays valid.
    EXPECT_LT(app.response.frequencies.size(), 301u);
    EXPECT_EQ(status().rfind("Calculation cancelled – frequency response kept for 1 Hz … ", 0), 0u)
        << status();
}

// Frequencies that take 13 ms each (as the clock reads them): after the first reading finds them
// slow, the clock is read after every one, and a slice of the sweep ends within one of its budget.
TEST_F(ResponseWindow, SlicesOfSlowFrequenciesEndWithinOneOfTheirBudget) {
    load("V 0 4 0 0 0 0 1 \"U1\" v=5\nR 0 0 4 0 0 0 2 \"R1\" r=1000\nC 4 0 4 4 0 0 3 \"C1\" c=1e-6\n"
         "W 4 4 0 4 0 0 4 \"\"\nGND 0 4 0 5 0 0 5 \"\"\nPROBE 4 0 4 -2 0 0 6 \"P\"\n");
    platform.advancePerRead = 0.013;
    runCommand(app, CommandFrequencyResponse);
    ASSERT_TRUE(responseComputing(app));
    // Turns the job's completed fraction back into a count of the 301 frequencies.
    const auto swept = [&] { return std::lround(app.responseComputation->job->fraction() * 301); };
    EXPECT_EQ(swept(), 46); // 13 ms at the 8th, then one reading a frequency up to 507 ms
    advanceFrame(app);
    // Each further frame sweeps only a few slow frequencies, here 4.
    EXPECT_EQ(swept(), 46 + 4);
}

} // namespace
} // namespace kestrovale
