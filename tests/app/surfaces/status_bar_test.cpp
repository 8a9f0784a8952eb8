/*
 * Tests the status bar. statusBarMessage picks one line: a simulation error first, then a message
 * that has not expired, then the hint of the current tool. The tests also check what
 * paintStatusBar draws and how layoutStatusBar fits left and right texts into a narrow bar.
 * showStatus stamps each message with platform.clock and requests a StatusTimer, and
 * statusBarMessage is then asked about an explicit time, so expiry is checked without waiting. The
 * fixture keeps the language English for the whole test so the compared texts are stable.
 */
#include "app/surfaces/status_bar.h"

#include "app/app_fixture.h"
#include "app/status_message.h"
#include "render/recording_gfx.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovale {
namespace {

class StatusBar : public test::AppTest {
protected:
    test::LanguageScope english{English};
};

TEST_F(StatusBar, ErrorThenFreshMessageThenToolHint) {
    const std::string hint = toolHint(SelectTool);
    // With no message and no error the line is the hint of the current tool, which is SelectTool
    // at the start.
    EXPECT_EQ(statusBarMessage(app, 0).text, hint);

    platform.clock = 100;
    showStatus(app, "Saved: a.kesv");
    // A 5000 ms timer; the message shows for exactly 5 seconds: it is still there at 104.99, and
    // at 105 the hint returns.
    EXPECT_EQ(platform.timers.back(), (std::pair<TimerId, int>{StatusTimer, 5000}));
    const struct {
        double at;
        const char* text;
    } cases[] = {{100, "Saved: a.kesv"}, {104.99, "Saved: a.kesv"}, {105, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(statusBarMessage(app, c.at).text, c.text ? c.text : hint) << c.at;

    app.sim.error = "Singulárna matica";
    // An error outranks the message and is shown in the danger tone, behind a warning sign.
    const StatusLine error = statusBarMessage(app, 101);
    EXPECT_EQ(error.tone, StatusTone::Danger);
    EXPECT_EQ(error.text.rfind("⚠ ", 0), 0u);
    app.sim.error.clear();
    // Clearing the error brings the message back, since at 101 it has not expired yet.
    EXPECT_EQ(statusBarMessage(app, 101).text, "Saved: a.kesv");
}

TEST_F(StatusBar, ANewerMessageRestartsTheFiveSeconds) {
    platform.clock = 10;
    showStatus(app, "first");
    platform.clock = 14;
    // The extra argument marks the message as a warning, which is shown in the danger tone.
    showStatus(app, "second", true);
    // At 18 the first message, stamped 10, would have expired, but the second, stamped 14, still
    // has a second to run.
    const StatusLine line = statusBarMessage(app, 18);
    EXPECT_EQ(line.text, "second");
    EXPECT_EQ(line.tone, StatusTone::Danger);
}

TEST_F(StatusBar, ToolHintsNameTheComponentAndHowToPlaceIt) {
    // The tool hint uses the secondary tone.
    EXPECT_EQ(statusBarMessage(app, 0).tone, StatusTone::Secondary);
    EXPECT_EQ(toolHint(KindWire).rfind("Wire: drag", 0), 0u);
    const std::string resistor = toolHint(KindResistor);
    EXPECT_EQ(resistor.rfind("Resistor: click or drag to place.  R = rotate", 0), 0u) << resistor;
    const std::string npn = toolHint(KindNPN);
    // NPN is placed by click only, so its hint lists rotate, mirror and Esc and then adds the
    // component's description.
    EXPECT_NE(npn.find(": click to place.  R = rotate, F = mirror, Esc = done.  "), std::string::npos) << npn;
    EXPECT_NE(npn.find(componentInfo(KindNPN).description), std::string::npos);
}

TEST_F(StatusBar, ZoomIsRelativeToTheScaledReference) {
    // At scale 1.5 a view scale of 33 reads as 100 %, so the 100 % reference grows with uiScale
    // (22 at scale 1 would become 33 here).
    app.uiScale = 1.5f;
    layoutWindow(app);
    app.view.scale = 33;
    RecordingGfx gfx;
    paintStatusBar(app, gfx);
    EXPECT_EQ(std::ranges::count(gfx.texts(), "Zoom: 100 %"), 1);
    app.simRunning = true;
    RecordingGfx running;
    paintStatusBar(app, running);
    EXPECT_EQ(std::ranges::count(running.texts(), "● Simulation running"), 1);
}

// Every text of the bar lies between the bar's margins and no two overlap, at any width.
void expectApart(const std::vector<StatusText>& shown, RecordingGfx& gfx, const FloatRect& bar,
                 const char* what) {
    // Builds each text's horizontal span from its width measured at the bar's 12.5 size. A
    // right-aligned text ends at x; any other text starts there.
    std::vector<std::pair<float, float>> spans;
    for (const StatusText& t : shown) {
        const float width = gfx.measureText(t.text, 12.5f, t.bold).x;
        spans.emplace_back(t.rightAligned ? t.x - width : t.x, t.rightAligned ? t.x : t.x + width);
    }
    // Sorted by left edge, each span only needs checking against its neighbour: 12-pixel margins
    // at both ends and at least 8 pixels between texts.
    std::ranges::sort(spans);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].first, bar.left + 12) << what;
        EXPECT_LE(spans[i].second, bar.right - 12) << what;
        if (i > 0) {
            EXPECT_LE(spans[i - 1].second, spans[i].first - 8) << what;
        }
    }
}

TEST_F(StatusBar, ANarrowWindowCutsTheHintFirstAndKeepsMessagesWhole) {
    const std::string message =
        "Saved: /home/teacher/Documents/physics/worksheets/rc_charging_two_meters.kesv";
    const struct {
        const char* what;
        float width;
        bool waveforms;
        bool showMessage;
        const char* left;               // what the message reads: the hint's start, the message, or nothing
        bool leftCut;                   // ends with "…" after a whole clause
        std::vector<const char*> right; // the texts on the right, from the right edge
    } cases[] = {
        {"wide", 1440, false, false, "Drag to move,", false, {"Zoom", "❚❚ Stopped", "Ideal measurement"}},
        {"narrow", 1000, false, false, "Drag to move,", true, {"Zoom", "❚❚ Stopped", "Ideal measurement"}},
        {"narrow, message", 1000, false, true, "Saved:", false, {"Zoom", "❚❚ Stopped"}},
        {"waveforms", 1000, true, false, nullptr, false, {"Click = cursor"}},
        {"waveforms, message", 1000, true, true, "Saved:", false, {"Click = cursor"}},
    };
    // Each case sets the width and the view, lays the window out again and clears the previous
    // message, so no case carries state into the next.
    for (const auto& c : cases) {
        app.clientWidth = c.width;
        app.waveformsOpen = c.waveforms;
        layoutWindow(app);
        app.status = {};
        if (c.showMessage) showStatus(app, message);
        RecordingGfx gfx;
        const std::vector<StatusText> shown = layoutStatusBar(app, gfx, platform.clock);
        expectApart(shown, gfx, app.areas.status, c.what);
        std::vector<StatusText> right;
        std::ranges::copy_if(shown, std::back_inserter(right),
                             [](const StatusText& t) { return t.rightAligned; });
        // Right texts are matched by prefix, in order from the right edge. A message in the narrow
        // schematic case pushes the measurement label out.
        ASSERT_EQ(right.size(), c.right.size()) << c.what;
        for (std::size_t i = 0; i < right.size(); ++i)
            EXPECT_TRUE(right[i].text.starts_with(c.right[i])) << c.what << ": " << right[i].text;
        const auto left = std::ranges::find_if(shown, [](const StatusText& t) { return !t.rightAligned; });
        // Without a message the waveforms view shows no left text at all.
        if (!c.left) {
            EXPECT_EQ(left, shown.end()) << c.what << " shows the schematic's hint";
            continue;
        }
        ASSERT_NE(left, shown.end()) << c.what;
        EXPECT_TRUE(left->text.starts_with(c.left)) << c.what << ": " << left->text;
        // A cut never leaves a trailing comma: the hint is cut only after a whole clause, and a
        // message is never cut.
        EXPECT_EQ(left->text.ends_with(",…"), false) << c.what;
        EXPECT_EQ(left->text.ends_with("…"), c.leftCut) << c.what << ": " << left->text;
        if (c.showMessage) {
            EXPECT_EQ(left->text, message) << c.what;
        }
    }
}

} // namespace
} // namespace kestrovale
