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
    EXPECT_EQ(statusBarMessage(app, 0).text, hint);

    platform.clock = 100;
    showStatus(app, "Saved: a.kesv");
    EXPECT_EQ(platform.timers.back(), (std::pair<TimerId, int>{StatusTimer, 5000}));
    const struct {
        double at;
        const char* text;
    } cases[] = {{100, "Saved: a.kesv"}, {104.99, "Saved: a.kesv"}, {105, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(statusBarMessage(app, c.at).text, c.text ? c.text : hint) << c.at;

    app.sim.error = "Singulárna matica";
    const StatusLine error = statusBarMessage(app, 101);
    EXPECT_EQ(error.tone, StatusTone::Danger);
    EXPECT_EQ(error.text.rfind("⚠ ", 0), 0u);
    app.sim.error.clear();
    EXPECT_EQ(statusBarMessage(app, 101).text, "Saved: a.kesv");
}

TEST_F(StatusBar, ANewerMessageRestartsTheFiveSeconds) {
    platform.clock = 10;
    showStatus(app, "first");
    platform.clock = 14;
    showStatus(app, "second", true);
    const StatusLine line = statusBarMessage(app, 18);
    EXPECT_EQ(line.text, "second");
    EXPECT_EQ(line.tone, StatusTone::Danger);
}

TEST_F(StatusBar, ToolHintsNameTheComponentAndHowToPlaceIt) {
    EXPECT_EQ(statusBarMessage(app, 0).tone, StatusTone::Secondary);
    EXPECT_EQ(toolHint(KindWire).rfind("Wire: drag", 0), 0u);
    const std::string resistor = toolHint(KindResistor);
    EXPECT_EQ(resistor.rfind("Resistor: click or drag to place.  R = rotate", 0), 0u) << resistor;
    const std::string npn = toolHint(KindNPN);
    EXPECT_NE(npn.find(": click to place.  R = rotate, F = mirror, Esc = done.  "), std::string::npos) << npn;
    EXPECT_NE(npn.find(componentInfo(KindNPN).description), std::string::npos);
}

TEST_F(StatusBar, ZoomIsRelativeToTheScaledReference) {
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

// Measures 0.8 × size per byte, about as wide as the interface font is.
class WideTextGfx : public RecordingGfx {
protected:
    std::optional<FloatPoint> textExtent(std::string_view text, float size, bool) override {
        return FloatPoint{0.8f * size * float(text.size()), 1.2f * size};
    }
};

TEST_F(StatusBar, MessageIsClippedWhereTheRightHandTextsBegin) {
    const struct {
        const char* what;
        bool running;
        bool waveforms;
        const char* leftmost; // the right-hand text that begins furthest left
    } cases[] = {
        {"stopped", false, false, "Ideal measurement    "},
        {"running", true, false, "Ideal measurement    "},
        {"waveforms", false, true, "Click = cursor"},
    };
    for (const auto& c : cases) {
        app.simRunning = c.running;
        app.waveformsOpen = c.waveforms;
        WideTextGfx gfx;
        paintStatusBar(app, gfx);
        const auto texts = gfx.callsOf(Op::Text);
        const auto leftmost =
            std::ranges::find_if(texts, [&](const Call& t) { return t.text.starts_with(c.leftmost); });
        ASSERT_NE(leftmost, texts.end()) << c.what;
        const float width = 0.8f * leftmost->style.size * float(leftmost->text.size());
        const float begins = leftmost->points[0].x - width;
        const auto clips = gfx.callsOf(Op::PushClip);
        ASSERT_EQ(clips.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(clips[0].rect.right, begins - 12) << c.what;
    }
}

} // namespace
} // namespace kestrovale
