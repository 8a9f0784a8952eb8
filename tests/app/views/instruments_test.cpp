/*
 * Tests the oscilloscope strip, the waveforms view, the element tooltip and the meter panel
 * against a small RC circuit loaded through the views fixture. Traces are (element id, quantity)
 * requests, made either by commands on a single selected element or by "$ scope" lines in the
 * loaded file. The strip samples them at every simulation step. The waveforms view runs its own
 * copy of the circuit over the waveform time, in slices spread across frames, and keeps the result
 * until the circuit, the traces or the time settings change. Tests drive the app through the
 * simulated user, runCommand and window events, move platform.clock by hand and read what the
 * platform stubs recorded.
 */
#include "app/views/instruments.h"

#include "app/commands.h"
#include "app/dialogs/settings_window.h"
#include "app/frame.h"
#include "app/surfaces/menus.h"
#include "app/surfaces/status_bar.h"
#include "app/views/views_fixture.h"
#include "app/views/waveforms_window.h"
#include "app/window.h"
#include "editor/selection.h"
#include "model/si_number.h"
#include "render/recording_gfx.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

// The Ctrl modifier, used here for select-all (A), the clearing reset (R) and toggling the
// waveforms view (T).
constexpr KeyModifiers ctrl{.ctrl = true};

// 5 V charging 1 µF through 1 kΩ, a voltmeter across the capacitor; 1 ms per division, so the
// waveforms span 10 ms of 1000 steps.
constexpr const char* rc = "$ dt 1e-5\n$ tdiv 1e-3\n"
                           "V 0 4 0 0 0 0 1 \"U1\" v=5\n"
                           "R 0 0 4 0 0 0 2 \"R1\" r=1000\n"
                           "C 4 0 4 4 0 0 3 \"C1\" c=1e-6\n"
                           "W 4 4 0 4 0 0 4 \"\"\n"
                           "GND 0 4 0 5 0 0 5 \"\"\n"
                           "VM 8 0 8 4 0 0 6 \"V1\"\n"
                           "W 4 0 8 0 0 0 7 \"\"\n"
                           "W 4 4 8 4 0 0 8 \"\"\n";

using test::centre;

class Instruments : public test::ViewsTest {
  protected:
    // Trace k of the oscilloscope; at() throws when there are fewer traces, so a missing trace
    // fails the test instead of being read out of range.
    const ScopeTrace& trace(std::size_t k) const { return app.scope.traces.at(k); }
};

TEST_F(Instruments, TheContextCommandsTraceTheOnlySelectedElement) {
    load(rc);
    // Nothing is selected after loading, so the command adds no trace and leaves the strip hidden.
    runCommand(app, CommandScopeVoltage);
    EXPECT_TRUE(app.scope.traces.empty());
    EXPECT_FALSE(app.scopeVisible);

    user.click({2, 0});
    // R1's voltage, current and power become quantities 0, 1 and 2; a second voltage request for
    // the same element adds no duplicate.
    for (int command : {CommandScopeVoltage, CommandScopeCurrent, CommandScopePower, CommandScopeVoltage})
        runCommand(app, command);
    EXPECT_EQ(scopeRequests(app.scope), (std::vector<ScopeRequest>{{2, 0}, {2, 1}, {2, 2}}));
    EXPECT_TRUE(app.scopeVisible);
    // Adding a trace shows the strip, and the layout gives it a non-zero height.
    EXPECT_GT(app.areas.scope.bottom - app.areas.scope.top, 0);

    user.key(Key::A, ctrl);
    runCommand(app, CommandScopeCurrent); // several selected: nothing
    EXPECT_EQ(app.scope.traces.size(), 3u);

    // Three more voltages bring the total to six, the limit, so the current of element 1 after
    // them only produces the warning.
    for (int id : {1, 3, 6}) {
        selectOnly(elements(), *app.sim.findElementById(id));
        runCommand(app, CommandScopeVoltage);
    }
    selectOnly(elements(), *app.sim.findElementById(1));
    runCommand(app, CommandScopeCurrent);
    EXPECT_EQ(app.scope.traces.size(), 6u);
    EXPECT_EQ(status(), "The oscilloscope shows at most 6 traces.");
    EXPECT_TRUE(app.status.isWarning);
}

TEST_F(Instruments, EveryStepIsSampledAndAResetStartsAfresh) {
    load(std::string("$ scope 3 0\n") + rc);
    ASSERT_EQ(app.scope.traces.size(), 1u);
    EXPECT_TRUE(app.scopeVisible); // a file's traces show the strip
    user.key(Key::Period);
    EXPECT_EQ(trace(0).sampleCount, 23); // a quarter of a frame's 95 steps, every one sampled
    // Each sample is the element's voltage at that step, so the last one equals C1's voltage now.
    EXPECT_FLOAT_EQ(trace(0).values[22], float(app.sim.findElementById(3)->voltage()));

    user.key(Key::R, ctrl);
    // Ctrl+R empties the samples.
    EXPECT_EQ(trace(0).sampleCount, 0);
    app.simRunning = true;
    advanceFrame(app);
    // A frame of the running simulation makes 95 steps, and every one is sampled.
    EXPECT_EQ(trace(0).sampleCount, 95);
}

// Wires take their voltages only once per frame; a traced one still gets every step's.
TEST_F(Instruments, AWireIsSampledOnEveryStepLikeTheElementItJoins) {
    // Wire 7 lies on the node at C1's top while C1's other end is grounded, so the wire's trace
    // must match C1's step for step.
    load(std::string("$ scope 3 0\n$ scope 7 0\n") + rc);
    ASSERT_EQ(app.scope.traces.size(), 2u);
    user.key(Key::Period);
    ASSERT_EQ(trace(1).sampleCount, 23);
    for (int k = 0; k < 23; ++k) EXPECT_FLOAT_EQ(trace(1).values[k], trace(0).values[k]) << k;
    EXPECT_GT(trace(1).values[22], trace(1).values[0]); // the capacitor charges
}

// A wire's current too: the return wire (4) carries R1's current at every step, not once a frame.
TEST_F(Instruments, AWiresCurrentIsSampledOnEveryStepLikeTheCurrentThroughIt) {
    // Wire 4 is in series with R1 in the only loop, so their current traces agree to within 1e-9
    // at every step.
    load(std::string("$ scope 2 1\n$ scope 4 1\n") + rc);
    user.key(Key::Period);
    ASSERT_EQ(trace(1).sampleCount, 23);
    for (int k = 0; k < 23; ++k)
        EXPECT_NEAR(trace(1).values[k], trace(0).values[k], 1e-9) << k;
    EXPECT_LT(trace(1).values[22], trace(1).values[0]); // the charging current falls
}

TEST_F(Instruments, TheStripsButtonsAndWheelStepTheTimeBase) {
    load(std::string("$ scope 3 0\n") + rc);
    paint();
    const FloatRect& strip = app.areas.scope;
    const FloatPoint inStrip = centre(strip);
    user.key(Key::Period);
    // A wheel notch of −120 over the strip moves to the next longer time base and +120 moves back;
    // each change clears the samples.
    windowWheel(app, int(inStrip.x), int(inStrip.y), -120);
    EXPECT_EQ(app.timeBaseIndex, 10); // 1 ms, one notch down: 2 ms
    EXPECT_EQ(trace(0).sampleCount, 0);
    windowWheel(app, int(inStrip.x), int(inStrip.y), 120);
    EXPECT_EQ(app.timeBaseIndex, 9);

    app.timeBaseIndex = 0;
    user.key(Key::Period);
    // At index 0 the minus button cannot go lower, yet the press still clears the samples.
    pressAt(centre(app.scope.areas.minus));
    EXPECT_EQ(app.timeBaseIndex, 0);
    EXPECT_EQ(trace(0).sampleCount, 0); // cleared all the same
    app.timeBaseIndex = 20;
    pressAt(centre(app.scope.areas.plus));
    // The plus button leaves index 20 unchanged, so 20 is the upper end.
    EXPECT_EQ(app.timeBaseIndex, 20);

    pressAt(centre(app.scope.areas.hide));
    EXPECT_FALSE(app.scopeVisible);
    EXPECT_EQ(app.scope.traces.size(), 1u); // hidden, still traced
    // A hidden strip takes no height, and the canvas reaches down to the status bar.
    EXPECT_EQ(app.areas.canvas.bottom, app.areas.status.top);
}

TEST_F(Instruments, TracesAreSavedAndReadBackWithTheCircuit) {
    test::ScratchFolder folder;
    load(std::string("$ scope 3 0\n$ scope 2 1\n") + rc);
    const std::string path = folder.path("rc.kesv");
    ASSERT_TRUE(saveDocumentAs(app, path));
    // The traces are written as "$ scope" lines in the order they were added.
    EXPECT_NE(test::readFile(path).find("$ scope 3 0\n$ scope 2 1\n"), std::string::npos);
    // Cleared in between, so the requests seen after reopening can only have come from the file.
    clearTraces(app.scope);
    openDocumentFile(app, path);
    EXPECT_EQ(scopeRequests(app.scope), (std::vector<ScopeRequest>{{3, 0}, {2, 1}}));
}

TEST_F(Instruments, TheTooltipWaitsFourHundredMillisecondsAndFollowsTheSimulation) {
    load(rc);
    user.moveTo({2, 0});
    paint();
    EXPECT_EQ(app.tooltip.hoveredElementId, 2);
    // Hovering R1 asks for a 420 ms TooltipTimer; the title is not drawn at 0.3 seconds and is
    // drawn at 0.41.
    EXPECT_EQ(platform.timers.back(), (std::pair{TooltipTimer, 420}));
    platform.clock += 0.3;
    paint();
    EXPECT_FALSE(drew("R1 – Resistor"));
    platform.clock += 0.11;
    paint();
    EXPECT_TRUE(drew("R1 – Resistor"));
    EXPECT_FALSE(drew("I = 0 A")) << "never simulated: the title alone";
    user.key(Key::Period);
    paint();
    // The numbers come with the solution and move with the simulation.
    EXPECT_TRUE(drew("I = " + formatQuantity(app.sim.findElementById(2)->current(), "A", 3)));
    // Another step changes the current, and the tooltip's number follows it.
    user.key(Key::Period);
    paint();
    EXPECT_TRUE(drew("I = " + formatQuantity(app.sim.findElementById(2)->current(), "A", 3)));

    user.moveTo({4, 2}); // another element starts the wait again
    paint();
    EXPECT_EQ(app.tooltip.hoveredElementId, 3);
    // C1's title is not drawn yet because the delay started over.
    EXPECT_FALSE(drew("C1 – Capacitor"));
}

TEST_F(Instruments, NoTooltipOverTheMeterPanelEvenAboveAComponent) {
    load(rc);
    paint();
    const FloatRect panel = app.meterPanel.panel;
    // A point 20 in from the panel's left edge and 10 above its bottom, turned into grid
    // coordinates and rounded, so the new resistor lies under the panel.
    const FloatPoint inPanel{panel.left + 20, panel.bottom - 10};
    const FloatPoint grid = pixelToGrid(app.view, inPanel.x, inPanel.y);
    const IntPoint at{int(std::lround(grid.x)), int(std::lround(grid.y))};
    place(KindResistor, at, {at.x + 4, at.y});
    windowMove(app, int(inPanel.x), int(inPanel.y));
    paint();
    platform.clock += 1;
    paint();
    // No element counts as hovered even though R2 lies under the pointer.
    EXPECT_EQ(app.tooltip.hoveredElementId, -1);
    EXPECT_FALSE(drew("R2 – Resistor"));
}

TEST_F(Instruments, MeterPanelPressesSelectAMeterOrFoldThePanel) {
    load(rc);
    user.click({2, 0});
    paint();
    ASSERT_EQ(app.meterPanel.rows.size(), 1u);
    pressAt(centre(app.meterPanel.rows[0].rect));
    // Pressing the meter's row selects the voltmeter V1 alone; its line in lines() ends with a
    // star.
    EXPECT_EQ(lines()[5], "VM 8 0 8 4 0 0 V1 *");
    EXPECT_EQ(std::ranges::count_if(elements(), [](const ElementPtr& e) { return e->selected; }), 1);
    EXPECT_EQ(app.editor.dragState, DragState::Idle); // the press never reached the canvas
    // The panel consumes the press: no drag starts and the left button is not left held.
    EXPECT_FALSE(app.mouse.leftHeld);

    pressAt(centre(app.meterPanel.header));
    EXPECT_TRUE(app.meterPanel.collapsed);
    paint();
    // A folded panel draws the meter count ("1×") instead of rows.
    EXPECT_TRUE(drew("1×"));
    EXPECT_TRUE(app.meterPanel.rows.empty());
    pressAt(centre(app.meterPanel.header));
    EXPECT_FALSE(app.meterPanel.collapsed);

    // With the setting off the panel is not drawn at all.
    app.settings.meterPanel = false;
    paint();
    EXPECT_FALSE(drew("Meters"));
}

TEST_F(Instruments, TheWaveformsViewComputesOnOpeningAndAgainOnlyAfterAChange) {
    load(rc);
    user.key(Key::T, ctrl);
    ASSERT_TRUE(app.waveformsOpen);
    ASSERT_TRUE(app.waves.waveformsValid);
    // Opening the view computes at once: 10 divisions of 1 ms at 1e-5 seconds per step make 1000
    // steps.
    EXPECT_EQ(status(), "Waveforms computed: 0 … 10 ms  (steps: 1000)");
    EXPECT_EQ(app.waves.waveTraces.size(), 1u);
    EXPECT_NEAR(app.sim.time, 0.01, 1e-9); // the window's circuit stands at the end of the run
    // After 10 ms, which is 10 time constants of RC = 1 ms, C1 stands at 5 × (1 − e^−10) V.
    EXPECT_NEAR(app.sim.findElementById(3)->voltage(), 5 * (1 - std::exp(-10.0)), 1e-3);

    app.waves.viewStart = 0.002; // gone at the next computation
    user.key(Key::Escape);
    EXPECT_FALSE(app.waveformsOpen);
    user.key(Key::T, ctrl);
    // Closing and reopening with nothing changed reuses the result, so viewStart survives.
    EXPECT_EQ(app.waves.viewStart, 0.002);

    user.key(Key::T, ctrl);
    user.click({2, 0});
    user.key(Key::Down);
    // The click selected R1 and Down changed the circuit, so reopening recomputes and resets
    // viewStart.
    user.key(Key::T, ctrl);
    EXPECT_EQ(app.waves.viewStart, 0);

    // A circuit loaded while the view is open is computed at once.
    load(std::string("$ scope 2 1\n") + rc);
    ASSERT_TRUE(app.waves.waveformsValid);
    EXPECT_EQ(app.waves.waveTraces.size(), 2u);
    // The voltmeter gives the first trace, and the file's request follows it under the name "R1:
    // I".
    EXPECT_EQ(app.waves.waveTraces[1].name, "R1: I");
}

// The traces belong to what the view computed: with one trace removed from the oscilloscope and
// another added, reopening the view computes again.
TEST_F(Instruments, ReopenedWaveformsFollowTheOscilloscopesTraces) {
    load(std::string("$ scope 2 1\n") + rc);
    const auto names = [&] {
        std::vector<std::string> out;
        for (const WaveTrace& t : app.waves.waveTraces)
            out.push_back(t.name);
        return out;
    };
    user.key(Key::T, ctrl);
    ASSERT_EQ(names(), (std::vector<std::string>{"V1", "R1: I"}));
    user.key(Key::Escape);
    paint();
    const FloatRect cross = trace(0).legendBox;
    // Pressing near the top-right corner of the first trace's legend box removes that trace.
    pressAt({cross.right - 10, cross.top + 10});
    ASSERT_TRUE(app.scope.traces.empty());
    user.click({4, 2});
    runCommand(app, CommandScopeVoltage);
    user.key(Key::T, ctrl);
    // The names show that the view computed again for the new list of traces.
    EXPECT_EQ(names(), (std::vector<std::string>{"V1", "C1: U"}));
}

TEST_F(Instruments, SettingsOfTimeReachTheStripAndTheView) {
    load(std::string("$ scope 3 0\n") + rc);
    user.key(Key::Period);
    ASSERT_GT(trace(0).sampleCount, 0);
    // Time step in SI shorthand: "2u" means 2 µs.
    editSetting(app, SettingTimeStep, "2u");
    EXPECT_EQ(trace(0).sampleCount, 0) << "samples of the old step do not line up";

    user.key(Key::T, ctrl);
    // The view computes with the new step.
    ASSERT_EQ(app.waves.computedStep, 2e-6);
    editSetting(app, SettingWaveformTime, "20m");
    // While the view is open, a new waveform time recomputes it at once.
    EXPECT_DOUBLE_EQ(app.waves.computedSpan, 0.02);
    editSetting(app, SettingTimeStep, "1e-5");
    EXPECT_EQ(app.waves.computedStep, 1e-5);

    app.waves.viewStart = 0.005; // a recomputation would reset it
    // A voltage range affects only the display, so viewStart is kept.
    editSetting(app, SettingVoltageRange, "5");
    EXPECT_EQ(app.waves.viewStart, 0.005);

    // Closed, the view keeps its curves; reopened with another waveform time it computes anew.
    user.key(Key::Escape);
    editSetting(app, SettingWaveformTime, "30m");
    // While the view is closed the new span waits, and the old span stays until the view opens
    // again.
    EXPECT_DOUBLE_EQ(app.waves.computedSpan, 0.02);
    user.key(Key::T, ctrl);
    EXPECT_DOUBLE_EQ(app.waves.computedSpan, 0.03);
}

TEST_F(Instruments, ALongComputationShowsItsProgressAndEscKeepsWhatIsDone) {
    // Replacing the 1 ms per division with 1 s gives 10 seconds at 1e-5 seconds per step.
    std::string tenSeconds = rc; // a million steps
    tenSeconds.replace(tenSeconds.find("1e-3"), 4, "1");
    load(tenSeconds);
    platform.advancePerRead = 0.001; // a reading every 8 steps: 4,000 steps in the first half second
    user.key(Key::T, ctrl);
    ASSERT_TRUE(waveformsComputing(app));
    // The status shows the progress and how to cancel.
    EXPECT_EQ(status().rfind("Computing waveforms… 0 %  ·  Esc = cancel", 0), 0u) << status();
    paint();
    EXPECT_TRUE(drew("Esc = cancel"));

    // Back at the schematic the circuit can be edited; the computation has its own copy.
    user.key(Key::T, ctrl);
    user.click({2, 0});
    // Deleting R1 in the schematic leaves the running computation alone.
    user.key(Key::Delete);
    advanceFrame(app);
    EXPECT_TRUE(waveformsComputing(app));
    // Esc stops the computation and keeps the samples reached so far.
    user.key(Key::Escape);
    EXPECT_FALSE(waveformsComputing(app));
    const Waveforms& waves = app.waves;
    ASSERT_TRUE(waves.waveformsValid);
    EXPECT_GE(waves.waveTimes.size(), 2u);
    EXPECT_LT(waves.waveTimes.back(), 1);
    // The kept run covered many time constants, so C1 ends within 1 mV of 5 V.
    EXPECT_NEAR(waves.waveTraces[0].samples.back(), 5, 1e-3); // charged through R1
    EXPECT_EQ(status().rfind("Calculation cancelled – waveforms kept for 0 … ", 0), 0u) << status();
    EXPECT_EQ(app.sim.findElementById(2), nullptr); // the edit stands
    // The schematic's own simulation never advanced.
    EXPECT_EQ(app.sim.time, 0);

    // Reopened on the edited circuit it computes again; Esc then cancels without closing the view.
    user.key(Key::T, ctrl);
    EXPECT_TRUE(waveformsComputing(app));
    user.key(Key::Escape);
    EXPECT_FALSE(waveformsComputing(app));
    EXPECT_TRUE(app.waveformsOpen);
    EXPECT_NEAR(waves.waveTraces[0].samples.back(), 0, 1e-9); // nothing charges the capacitor now
}

// Steps of 13 ms (as the clock reads them): once the clock finds them slow it is read after every
// step, so a slice ends within a step of its budget rather than dozens of steps past it.
TEST_F(Instruments, SlicesOfSlowStepsEndWithinAStepOfTheirBudget) {
    std::string tenSeconds = rc;
    tenSeconds.replace(tenSeconds.find("1e-3"), 4, "1");
    load(tenSeconds);
    // Every clock reading moves 13 ms on, far longer than one step should take.
    platform.advancePerRead = 0.013;
    user.key(Key::T, ctrl);
    ASSERT_TRUE(waveformsComputing(app));
    // Steps made so far, counted from the copy's time at 1e-5 seconds per step.
    const auto stepsMade = [&] { return std::lround(app.waveComputation->sim.time / 1e-5); };
    EXPECT_EQ(stepsMade(), 46); // 13 ms at the 8th step, then one reading a step up to 507 ms
    advanceFrame(app);
    EXPECT_EQ(stepsMade(), 46 + 4); // 52 ms at the 4th step of a 50 ms slice
}

TEST_F(Instruments, ACsvExportGoesThroughTheSaveDialog) {
    test::ScratchFolder folder;
    load(rc);
    runCommand(app, CommandExportCsv);
    EXPECT_TRUE(platform.fileDialogs.empty()); // nothing computed yet

    user.key(Key::T, ctrl);
    platform.chosenPath = folder.path("rc.csv");
    // chosenPath stands for the user's answer to the save dialog.
    runCommand(app, CommandExportCsv);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    const FileDialogRequest& dialog = platform.fileDialogs[0];
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.defaultExtension, "csv");
    EXPECT_EQ(dialog.filters[0].pattern, "*.csv");
    EXPECT_EQ(dialog.filters[0].description, "CSV table");
    const std::string csv = test::readFile(*platform.chosenPath);
    // 5 V × (1 − e^−0.01) after the first step.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFt [s];V1 [V]\r\n1e-05;0.0497507\r\n", 0), 0u) << csv.substr(0, 40);
    EXPECT_EQ(status(), "Saved: " + *platform.chosenPath);

    {
        test::LanguageScope slovak(Slovak);
        runCommand(app, CommandExportCsv);
        // In Slovak the decimal separator is a comma.
        EXPECT_NE(test::readFile(*platform.chosenPath).find("\r\n1e-05;0,0497507\r\n"), std::string::npos);
    }
    // The write fails in a folder that does not exist; the status joins the path and the system's
    // error text and is marked as a warning.
    platform.chosenPath = folder.path("missing/rc.csv");
    runCommand(app, CommandExportCsv);
    EXPECT_EQ(status(),
              "Could not save the file. " + folder.path("missing/rc.csv") + ": No such file or directory");
    EXPECT_TRUE(app.status.isWarning);
}

TEST_F(Instruments, PicturesOfTheStripAndTheViewHaveTwiceThePixels) {
    load(std::string("$ scope 3 0\n") + rc);
    user.key(Key::Period);
    platform.chosenPath = "/tmp/strip.png";
    runCommand(app, CommandExportScopeImage);
    ASSERT_EQ(platform.pictures.size(), 1u);
    const Picture& strip = platform.pictures[0].second;
    EXPECT_EQ(platform.pictures[0].first, "/tmp/strip.png");
    // The strip picture is twice the strip's size, and its text sizes double as well, so the title
    // is 28.
    EXPECT_EQ(strip.width, int(2 * (app.areas.scope.right - app.areas.scope.left)));
    EXPECT_EQ(strip.height, int(2 * (app.areas.scope.bottom - app.areas.scope.top)));
    strip.draw(gfx);
    const std::vector<Call> texts = gfx.callsOf(Op::Text);
    const auto title = std::ranges::find(texts, "Oscilloscope", &Call::text);
    ASSERT_NE(title, texts.end());
    EXPECT_EQ(title->style.size, 28);
    EXPECT_EQ(platform.fileDialogs.back().proposedName, "oscilloscope.png");
    EXPECT_EQ(status(), "Saved: /tmp/strip.png");

    user.key(Key::T, ctrl);
    // With images unwritable the picture is still made but saving fails; the message names the
    // path still chosen.
    platform.imagesWritable = false;
    runCommand(app, CommandExportWaveformsImage);
    ASSERT_EQ(platform.pictures.size(), 2u);
    const Picture& view = platform.pictures[1].second;
    // Twice the 1440 window width, and twice the height left after the 48 and 28 pixels above and
    // below the view.
    EXPECT_EQ(view.width, 2 * 1440);
    EXPECT_EQ(view.height, 2 * (900 - 48 - 28));
    gfx.calls.clear();
    view.draw(gfx);
    EXPECT_TRUE(drew("C1: U"));
    EXPECT_EQ(status(), "Could not save the file. /tmp/strip.png: Permission denied");
}

TEST_F(Instruments, RightClicksOpenTheMenusOfTheViewAndTheStrip) {
    load(std::string("$ scope 3 0\n") + rc);
    paint();
    platform.menuChoice = CommandScopeStrip;
    // The chosen CommandScopeStrip hides the strip, which shows that the menu's choice is run.
    rightClickAt(centre(app.areas.scope));
    ASSERT_EQ(platform.menus.size(), 1u);
    EXPECT_EQ(platform.menus[0][0].text, "Export image…");
    EXPECT_FALSE(app.scopeVisible);

    app.waveformsOpen = true; // opened without computing
    layoutWindow(app);
    platform.menuChoice = CommandSchematic;
    rightClickAt(centre(app.waveLayout.plot));
    ASSERT_EQ(platform.menus.size(), 2u);
    const Menu& menu = platform.menus[1];
    // Eight lines; the CSV export line is disabled until the view has computed waveforms.
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu[0].text, "▶  Recalculate\tF5");
    EXPECT_EQ(menu[3].id, CommandExportCsv);
    EXPECT_TRUE(menu[3].disabled);
    EXPECT_EQ(menu[7].text, "← Back to schematic\tEsc");
    // Choosing CommandSchematic closes the view.
    EXPECT_FALSE(app.waveformsOpen);

    user.key(Key::T, ctrl);
    // After the view has computed, the same line is enabled.
    EXPECT_FALSE(waveformsContextMenu(app)[3].disabled);
}

TEST_F(Instruments, TheMouseMovesTheCursorAndTheTimeWindowInTheView) {
    load(rc);
    user.key(Key::T, ctrl);
    paint();
    const FloatRect plot = app.waveLayout.plot;
    const float width = plot.right - plot.left;
    // A press in the middle of the 10 ms plot puts the cursor at 5 ms, and a plain press does not
    // start a cursor drag.
    pressAt({plot.left + width / 2, plot.top + 50});
    EXPECT_NEAR(app.waves.cursorTime, 0.005, 1e-5);
    EXPECT_FALSE(app.waves.cursorDragging);
    EXPECT_EQ(cursorAt(app, int(plot.left + 10), int(plot.top + 10)), CursorShape::Cross);

    // One notch up zooms about the pointer, from 0 … 10 ms to 1 … 9 ms, keeping 80 % of the span
    // around 5 ms.
    windowWheel(app, int(plot.left + width / 2), int(plot.top + 50), 120);
    EXPECT_NEAR(app.waves.viewStart, 0.001, 1e-5);
    EXPECT_NEAR(app.waves.viewEnd, 0.009, 1e-5);

    // A right drag pans; its release opens no menu.
    const int x = int(plot.left + width / 2), y = int(plot.top + 50);
    // Dragging right pans toward earlier times; the window stops at 0 and keeps its 8 ms width.
    windowButtonDown(app, MouseButton::Right, x, y);
    windowMove(app, x + 10, y);
    windowMove(app, x + int(width / 4), y);
    windowButtonUp(app, MouseButton::Right, x + int(width / 4), y);
    EXPECT_NEAR(app.waves.viewStart, 0, 1e-5);
    EXPECT_NEAR(app.waves.viewEnd, 0.008, 1e-5);
    EXPECT_TRUE(platform.menus.empty());

    // With the last argument set, the wheel puts the voltage pane on a manual range instead of
    // zooming time.
    windowWheel(app, x, y, -120, true);
    EXPECT_TRUE(app.waves.manualRanges[QuantityVoltage].on) << "the volts' pane is on top";
    // Home turns the manual range off and restores the whole 0 … 10 ms window.
    user.key(Key::Home);
    EXPECT_FALSE(app.waves.manualRanges[QuantityVoltage].on);
    EXPECT_EQ(app.waves.viewEnd, 0.01);
}

} // namespace
} // namespace kestrovale
