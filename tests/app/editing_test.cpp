// The editor driven as a user would drive it: palette choices, clicks, drags and keys on a fresh
// App, and the circuit they leave behind.

#include "app/editing_fixture.h"

#include "app/commands.h"
#include "app/frame.h"
#include "app/surfaces/status_bar.h"
#include "app/window.h"
#include "editor/history.h"
#include "editor/selection.h"
#include "io/circuit_text.h"
#include "render/labels.h"
#include "render/recording_gfx.h"
#include "sim/resistive.h"
#include "sim/sim.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <sstream>

namespace kestrovale {
namespace {

using Lines = std::vector<std::string>;

struct GestureCase {
    const char* name;
    const char* circuit; // element lines loaded first
    std::function<void(ScriptedUser&)> gestures;
    Lines expected;
};

std::ostream& operator<<(std::ostream& out, const GestureCase& c) {
    return out << c.name;
}

constexpr KeyModifiers ctrl{.ctrl = true};
constexpr KeyModifiers shift{.shift = true};

const GestureCase placing[] = {
    {"WireDragTurnsItsCornerHorizontalFirst",
     "",
     [](ScriptedUser& u) {
         u.key(Key::W);
         u.drag({0, 0}, {3, 2});
     },
     {"W 0 0 3 0 0 0", "W 3 0 3 2 0 0"}},
    {"StraightWireDragMakesOneWire",
     "",
     [](ScriptedUser& u) {
         u.key(Key::W);
         u.drag({0, 0}, {3, 0});
     },
     {"W 0 0 3 0 0 0"}},
    {"WireToolClickMakesNothing",
     "",
     [](ScriptedUser& u) {
         u.key(Key::W);
         u.click({1, 1});
     },
     {}},
    {"ResistorClickTakesTheDefaultOffset",
     "",
     [](ScriptedUser& u) {
         u.pick(KindResistor);
         u.click({5, 5});
     },
     {"R 5 5 9 5 0 0 R1 *"}},
    {"OneTurnPointsTheResistorDown",
     "",
     [](ScriptedUser& u) {
         u.pick(KindResistor);
         u.key(Key::R);
         u.click({5, 5});
     },
     {"R 5 5 5 9 0 0 R1 *"}},
    {"TwoTurnsPointTheResistorLeft",
     "",
     [](ScriptedUser& u) {
         u.pick(KindResistor);
         u.key(Key::R);
         u.key(Key::R);
         u.click({5, 5});
     },
     {"R 5 5 1 5 0 0 R1 *"}},
    {"SourceClickPointsUp",
     "",
     [](ScriptedUser& u) {
         u.pick(KindDC);
         u.click({0, 0});
     },
     {"V 0 0 0 -4 0 0 U1 *"}},
    {"DragKeepsTheDraggedEndEvenSlanted",
     "",
     [](ScriptedUser& u) {
         u.pick(KindResistor);
         u.drag({0, 0}, {3, 2});
     },
     {"R 0 0 3 2 0 0 R1 *"}},
    {"TransistorIsPlacedOnThePressAndTheNextPressSelects",
     "",
     [](ScriptedUser& u) {
         u.pick(KindNPN);
         u.key(Key::R);
         u.key(Key::F);
         u.click({2, 3});
         u.click({10, 10});
     },
     {"NPN 2 3 0 0 1 1 T1"}},
    {"RightClickPutsTheToolDown",
     "",
     [](ScriptedUser& u) {
         u.pick(KindResistor);
         u.rightClick({1, 1});
         u.click({5, 5});
     },
     {}},
    {"ResistorEndOnAWireSplitsTheWire",
     R"(W 0 0 0 6 0 0 1 "")",
     [](ScriptedUser& u) {
         u.pick(KindResistor);
         u.drag({0, 3}, {4, 3});
     },
     {"W 0 0 0 3 0 0", "R 0 3 4 3 0 0 R1 *", "W 0 3 0 6 0 0"}},
    {"WireEndOnAWireMakesATee",
     R"(W 0 0 0 6 0 0 1 "")",
     [](ScriptedUser& u) {
         u.key(Key::W);
         u.drag({5, 3}, {0, 3});
     },
     {"W 0 0 0 3 0 0", "W 5 3 0 3 0 0", "W 0 3 0 6 0 0"}},
    {"DragFromAPinDrawsAWire",
     R"(R 0 0 4 0 0 0 1 "R1")",
     [](ScriptedUser& u) {
         u.drag({4, 0}, {6, 2});
     },
     {"R 0 0 4 0 0 0 R1", "W 4 0 6 0 0 0", "W 6 0 6 2 0 0"}},
    {"ClickOnAPinSelectsItsElement",
     R"(R 0 0 4 0 0 0 1 "R1")",
     [](ScriptedUser& u) {
         u.click({4, 0});
     },
     {"R 0 0 4 0 0 0 R1 *"}},
    {"DesignatorNumbersAreNeverReused",
     "R 0 0 4 0 0 0 1 \"R1\"\nR 0 2 4 2 0 0 2 \"R2\"\nR 0 4 4 4 0 0 3 \"R7\"\n",
     [](ScriptedUser& u) {
         u.pick(KindResistor);
         u.click({0, 10});
     },
     {"R 0 0 4 0 0 0 R1", "R 0 2 4 2 0 0 R2", "R 0 4 4 4 0 0 R7", "R 0 10 4 10 0 0 R8 *"}},
};

const GestureCase selecting[] = {
    {"ClickSelectsOneAlone",
     "R 0 0 4 0 0 0 1 \"R1\"\nR 0 5 4 5 0 0 2 \"R2\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.click({2, 5});
     },
     {"R 0 0 4 0 0 0 R1", "R 0 5 4 5 0 0 R2 *"}},
    {"CtrlAndShiftClickToggleOne",
     "R 0 0 4 0 0 0 1 \"R1\"\nR 0 5 4 5 0 0 2 \"R2\"\nR 0 9 4 9 0 0 3 \"R3\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.click({2, 5}, {.ctrl = true});
         u.click({2, 9}, {.shift = true});
         u.click({2, 0}, {.ctrl = true});
     },
     {"R 0 0 4 0 0 0 R1", "R 0 5 4 5 0 0 R2 *", "R 0 9 4 9 0 0 R3 *"}},
    {"BoxSelectsWhatItsCentreOrAPinLiesIn",
     "R 0 0 4 0 0 0 1 \"R1\"\nR 10 0 14 0 0 0 2 \"R2\"\nW 5 5 30 5 0 0 3 \"\"\n",
     [](ScriptedUser& u) {
         u.drag({-1, -1}, {6, 6});
     },
     {"R 0 0 4 0 0 0 R1 *", "R 10 0 14 0 0 0 R2", "W 5 5 30 5 0 0 *"}},
    {"MovingAResistorKeepsItsWireHorizontal",
     "R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 8 0 0 0 2 \"\"\n",
     [](ScriptedUser& u) {
         u.drag({2, 0}, {2, -1});
     },
     {"R 0 -1 4 -1 0 0 R1 *", "W 4 0 8 0 0 0", "W 4 0 4 -1 0 0"}},
    {"MovingAVerticalWiresEndKeepsItVertical",
     "R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 4 6 0 0 2 \"\"\n",
     [](ScriptedUser& u) {
         u.drag({2, 0}, {4, 0});
     },
     {"R 2 0 6 0 0 0 R1 *", "W 4 0 4 6 0 0", "W 4 0 6 0 0 0"}},
    {"MovingASelectedWireOnlyTranslatesIt",
     "W 0 0 4 0 0 0 1 \"\"\n",
     [](ScriptedUser& u) {
         u.drag({2, 0}, {2, 2});
     },
     {"W 0 2 4 2 0 0 *"}},
    {"ArrowKeysMoveTheSelectionWithItsWires",
     "R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 8 0 0 0 2 \"\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.key(Key::Up);
         u.key(Key::Left);
     },
     {"R -1 -1 3 -1 0 0 R1 *", "W 4 0 8 0 0 0", "W 4 0 4 -1 0 0", "W 4 -1 3 -1 0 0"}},
    {"RotatingRightTurnsAboutTheCentre",
     "R 0 0 4 0 0 0 1 \"R1\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.key(Key::R);
     },
     {"R 2 -2 2 2 0 0 R1 *"}},
    {"ShiftRRotatesLeft",
     "R 0 0 4 0 0 0 1 \"R1\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.key(Key::R, shift);
     },
     {"R 2 2 2 -2 0 0 R1 *"}},
    // The centre is (2, 0): the middle of the transistor's pins and the note's origin.
    {"RotatingTurnsFixedShapesButOnlyMovesText",
     "NPN 0 0 0 0 0 0 1 \"T1\"\nTEXT 4 0 0 0 0 0 2 \"\" text=\"x\"\n",
     [](ScriptedUser& u) {
         u.key(Key::A, ctrl);
         u.key(Key::R);
     },
     {"NPN 2 -2 0 0 1 0 T1 *", "TEXT 2 2 0 0 0 0 *"}},
    {"MirrorSwapsASourcesEnds",
     "V 0 0 0 -4 0 0 1 \"U1\"\n",
     [](ScriptedUser& u) {
         u.click({0, -2});
         u.key(Key::F);
     },
     {"V 0 -4 0 0 0 0 U1 *"}},
    {"MirrorLeavesGroundAndFlipsATransistor",
     "GND 0 0 0 1 0 0 1 \"\"\nNPN 6 0 0 0 0 0 2 \"T1\"\n",
     [](ScriptedUser& u) {
         u.key(Key::A, ctrl);
         u.key(Key::F);
     },
     {"GND 0 0 0 1 0 0 *", "NPN 6 0 0 0 0 1 T1 *"}},
    {"DraggingAHandleOffAWireDisconnectsIt",
     "W 0 0 4 0 0 0 1 \"\"\nR 4 0 8 0 0 0 2 \"R1\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.drag({4, 0}, {4, 2});
     },
     {"W 0 0 4 2 0 0 *", "R 4 0 8 0 0 0 R1"}},
    {"DroppingAHandleOnAWireSplitsIt",
     "W 0 0 0 6 0 0 1 \"\"\nR 4 3 8 3 0 0 2 \"R1\"\n",
     [](ScriptedUser& u) {
         u.click({6, 3});
         u.drag({4, 3}, {0, 3});
     },
     {"W 0 0 0 3 0 0", "R 0 3 8 3 0 0 R1 *", "W 0 3 0 6 0 0"}},
    {"DeletingAComponentLeavesItsWires",
     "R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 8 0 0 0 2 \"\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.key(Key::Delete);
     },
     {"W 4 0 8 0 0 0"}},
    {"EscapeStopsAMoveWhereItIs",
     "R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 8 0 0 0 2 \"\"\n",
     [](ScriptedUser& u) {
         u.press({2, 0});
         u.moveTo({2, 3});
         u.key(Key::Escape);
         u.moveTo({2, 5});
         u.release();
     },
     {"R 0 3 4 3 0 0 R1 *", "W 4 3 8 0 0 0"}},
    {"DuplicateLandsTwoUnitsAwayWithTheNextNumber",
     "R 0 0 4 0 0 0 1 \"R1\"\n",
     [](ScriptedUser& u) {
         u.click({2, 0});
         u.key(Key::D, ctrl);
     },
     {"R 0 0 4 0 0 0 R1", "R 2 2 6 2 0 0 R2 *"}},
    {"PasteAtTheMousePutsTheTopLeftCornerThere",
     "R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 4 -3 0 0 2 \"\"\n",
     [](ScriptedUser& u) {
         u.key(Key::A, ctrl);
         u.key(Key::C, ctrl);
         u.moveTo({10, 10});
         u.key(Key::V, ctrl);
     },
     {"R 0 0 4 0 0 0 R1", "W 4 0 4 -3 0 0", "R 10 13 14 13 0 0 R2 *", "W 14 13 14 10 0 0 *"}},
};

class Gestures : public test::EditingTest, public testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, LeaveTheExpectedElements) {
    const GestureCase& c = GetParam();
    load(c.circuit);
    c.gestures(user);
    EXPECT_EQ(lines(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Placing, Gestures, testing::ValuesIn(placing),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Selecting, Gestures, testing::ValuesIn(selecting),
                         [](const auto& info) { return std::string(info.param.name); });

class Editing : public test::EditingTest {
  protected:
    PushButton& pushButtonAt(IntPoint a) {
        load("PB " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.x + 4) + " " +
             std::to_string(a.y) + " 0 0 1 \"PB1\"\n");
        return static_cast<PushButton&>(*elements()[0]);
    }
};

TEST_F(Editing, ASwitchTogglesOnAClickButNotWhenDragged) {
    load("S 0 0 4 0 0 0 1 \"S1\"\n");
    const Property& on = elements()[0]->props[0];
    user.press({2, 0});
    EXPECT_EQ(on.value, 0); // not yet: the click is the release
    user.release();
    EXPECT_EQ(on.value, 1);
    user.drag({2, 0}, {2, 3});
    EXPECT_EQ(on.value, 1);
    EXPECT_EQ(lines(), Lines{"S 0 3 4 3 0 0 S1 *"});
    EXPECT_EQ(app.editor.history.undoStack.size(), 1u); // the move, not the click
}

// A drag only carries the selection: the simulator and the label layout keep the circuit as it
// was until the drop, or until Esc stops the drag.
TEST_F(Editing, ADragLeavesTheSimulatorAndTheLabelLayoutForTheDrop) {
    const std::function<void(ScriptedUser&)> endings[] = {
        [](ScriptedUser& u) { u.release(); },
        [](ScriptedUser& u) {
            u.key(Key::Escape);
            u.release();
        },
    };
    for (const auto& end : endings) {
        app.settings.showValues = true;
        load("R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 8 0 0 0 2 \"\"\n");
        RecordingGfx gfx;
        const auto frame = [&] {
            advanceFrame(app);
            paintWindow(app, gfx);
        };
        const auto junctionAt = [&](IntPoint p) {
            return std::ranges::any_of(app.sim.junctions, [&](const Junction& j) { return j.point == p; });
        };
        frame();
        const FloatRect before = app.paintLayout.paintExtents()[0];
        user.click({2, 0});
        user.press({2, 0});
        for (const int y : {1, 2, 3}) {
            user.moveTo({2, y});
            EXPECT_FALSE(app.sim.needsRebuild);
            frame();
            // Still the resistor where the drag began...
            EXPECT_TRUE(junctionAt({0, 0}));
            EXPECT_TRUE(app.paintLayout.followsADrag());
            // ...but what it paints, labels and all, has moved along.
            const FloatRect extent = app.paintLayout.paintExtents()[0];
            EXPECT_FLOAT_EQ(extent.top, before.top + float(y));
            EXPECT_FLOAT_EQ(extent.bottom, before.bottom + float(y));
        }
        end(user);
        EXPECT_TRUE(app.sim.needsRebuild);
        frame();
        EXPECT_FALSE(app.paintLayout.followsADrag());
        EXPECT_TRUE(junctionAt({0, 3}));
        EXPECT_FALSE(junctionAt({0, 0}));
    }
}

// A held arrow key and a dragged end handle only carry what they move, as a drag of the
// selection does: one snapshot, no rebuild of the simulator until the key is let go (or another
// input comes first) or the handle is dropped. A held key ends as the same taps would.
TEST_F(Editing, HeldArrowKeysAndHandleDragsLeaveTheSimulatorForTheDrop) {
    const std::string circuit = "R 0 0 4 0 0 0 1 \"R1\"\nW 4 0 8 0 0 0 2 \"\"\n";
    const auto snapshotOf = [&](const std::string& lines, const std::function<void()>& edit) {
        load(lines);
        edit();
        return circuitSnapshot(app.sim);
    };
    const std::string initial = snapshotOf(circuit, [] {});
    const std::string byTaps = snapshotOf(circuit, [&] {
        user.click({2, 0});
        for (int i = 0; i < 3; ++i)
            user.key(Key::Down);
    });
    const std::string handleMoved = snapshotOf("R 0 0 4 3 0 0 1 \"R1\"\nW 4 0 8 0 0 0 2 \"\"\n", [] {});
    const auto holdDown = [](App& a, ScriptedUser&, int) { onKeyDown(a, Key::Down, {}); };
    struct Case {
        const char* name;
        std::function<void(App&, ScriptedUser&, int)> step; // to y = 1, 2, 3
        std::function<void(App&, ScriptedUser&)> end;
        const std::string& expected;
        IntPoint pinAfter; // a pin where the simulator finds it once the move is put down
    };
    const Case cases[] = {
        {"arrow key let go", holdDown, [](App& a, ScriptedUser&) { onKeyUp(a, Key::Down); }, byTaps, {0, 3}},
        {"arrow key, then a click",
         holdDown,
         [](App&, ScriptedUser& u) {
             u.click({20, 20});
         },
         byTaps,
         {0, 3}},
        {"arrow key, then a right click",
         holdDown,
         [](App&, ScriptedUser& u) {
             u.rightClick({20, 20});
         },
         byTaps,
         {0, 3}},
        {"arrow key, then the keyboard taken away",
         holdDown,
         [](App& a, ScriptedUser&) { finishKeyMove(a); },
         byTaps,
         {0, 3}},
        {"arrow key, then Ctrl+Z",
         holdDown,
         [](App& a, ScriptedUser&) { onKeyDown(a, Key::Z, {.ctrl = true}); },
         initial,
         {0, 0}},
        {"end handle",
         [](App&, ScriptedUser& u, int y) {
             u.moveTo({4, y});
         },
         [](App&, ScriptedUser& u) { u.release(); },
         handleMoved,
         {4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(circuit);
        RecordingGfx gfx;
        const auto frame = [&] {
            advanceFrame(app);
            paintWindow(app, gfx);
        };
        frame();
        user.click({2, 0});
        if (&c.expected == &handleMoved) user.press({4, 0}); // on the resistor's right end handle
        for (const int y : {1, 2, 3}) {
            c.step(app, user, y);
            EXPECT_FALSE(app.sim.needsRebuild);
            frame();
            EXPECT_TRUE(app.paintLayout.followsADrag());
        }
        EXPECT_EQ(app.editor.history.undoStack.size(), 1u);
        c.end(app, user);
        frame();
        EXPECT_FALSE(app.paintLayout.followsADrag());
        EXPECT_EQ(circuitSnapshot(app.sim), c.expected);
        EXPECT_TRUE(
            std::ranges::any_of(app.sim.junctions, [&](const Junction& j) { return j.point == c.pinAfter; }));
    }
}

// The window lays its labels out again only when the edit count, the language or whether values
// show tell it to: after every kind of change its layout is the one a fresh layout would make.
TEST_F(Editing, EveryChangeOfTheCircuitLaysItsLabelsOutAgain) {
    const auto command = [](int id) { return [id](App& a, ScriptedUser&) { runCommand(a, id); }; };
    const auto dragDown = [](App&, ScriptedUser& u) { u.drag({2, 0}, {2, 2}); };
    const auto paint = [](App& a) {
        RecordingGfx gfx;
        paintWindow(a, gfx);
    };
    const struct {
        const char* name;
        std::function<void(App&, ScriptedUser&)> change;
        bool movesSomething; // what paints moves, so a layout left as it was would show
    } cases[] = {
        {"drag", dragDown, true},
        {"arrow key",
         [](App&, ScriptedUser& u) {
             u.click({2, 0});
             u.key(Key::Down);
         },
         true},
        {"rotate",
         [](App& a, ScriptedUser& u) {
             u.click({2, 0});
             runCommand(a, CommandRotateRight);
         },
         true},
        {"delete",
         [](App& a, ScriptedUser& u) {
             u.click({2, 0});
             runCommand(a, CommandDelete);
         },
         true},
        {"duplicate",
         [](App& a, ScriptedUser&) {
             runCommand(a, CommandSelectAll);
             runCommand(a, CommandDuplicate);
         },
         true},
        {"paste",
         [](App& a, ScriptedUser& u) {
             u.click({2, 0});
             runCommand(a, CommandCopy);
             runCommand(a, CommandPaste);
         },
         true},
        {"undo",
         [&](App& a, ScriptedUser& u) {
             dragDown(a, u);
             paint(a);
             runCommand(a, CommandUndo);
         },
         false},
        {"redo",
         [&](App& a, ScriptedUser& u) {
             dragDown(a, u);
             runCommand(a, CommandUndo);
             paint(a);
             runCommand(a, CommandRedo);
         },
         true},
        {"open",
         [](App& a, ScriptedUser&) {
             ASSERT_TRUE(
                 loadDocumentText(a, "Kestrovale 1\nR 0 6 4 6 0 0 1 \"R1\"\nR 0 9 0 13 0 0 2 \"R2\"\n", ""));
         },
         true},
        {"values hidden", command(CommandShowValues), true},
        {"language", command(CommandSlovak), false},
        {"theme", command(CommandThemeDark), false},
        {"symbols", command(CommandAnsiSymbols), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.settings.showValues = true;
        load("R 0 0 4 0 0 0 1 \"R1\"\nR 0 3 4 3 0 0 2 \"R2\"\nW 4 0 4 3 0 0 3 \"\"\n");
        RecordingGfx gfx;
        const auto frame = [&] {
            advanceFrame(app);
            paintWindow(app, gfx);
        };
        frame();
        const std::vector<FloatRect> before = app.paintLayout.paintExtents();
        c.change(app, user);
        frame();
        const std::vector<FloatRect> kept = app.paintLayout.paintExtents();
        PaintLayout fresh;
        fresh.update(elements(), {app.settings.showValues, app.circuitEdits});
        EXPECT_EQ(kept, fresh.paintExtents());
        if (c.movesSomething) {
            EXPECT_NE(kept, before);
        }
    }
}

// What the pointer finds follows the circuit through every change: the kept index of the
// elements' places is made again after an edit, and a move in flight is looked at as it lies.
TEST_F(Editing, ThePointerFindsElementsWhereTheyLieNow) {
    load("R 0 0 4 0 0 0 1 \"R1\"\nW 10 0 10 6 0 0 2 \"\"\n");
    const Element* resistor = elements()[0].get();
    const auto at = [&](IntPoint p) { return elementAtPoint(app, {float(p.x), float(p.y)}); };
    EXPECT_EQ(at({2, 0}), resistor);
    const struct {
        const char* what;
        std::function<void()> change;
        IntPoint resistorAt;
    } steps[] = {
        // Far enough for the index to have it elsewhere.
        {"dragged",
         [&] {
             user.drag({2, 0}, {2, 12});
         },
         {2, 12}},
        {"arrow key pressed", [&] { onKeyDown(app, Key::Down, {}); }, {2, 13}},
        {"arrow key held",
         [&] {
             for (int repeat = 0; repeat < 6; ++repeat)
                 onKeyDown(app, Key::Down, {});
         },
         {2, 19}},
        {"arrow key let go", [&] { onKeyUp(app, Key::Down); }, {2, 19}},
        {"undone", [&] { runCommand(app, CommandUndo); }, {2, 12}},
        {"undone again", [&] { runCommand(app, CommandUndo); }, {2, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        resistor = app.sim.circuit.findById(1);
        EXPECT_EQ(at(step.resistorAt), resistor);
        EXPECT_EQ(at({2, 6}), nullptr);
        EXPECT_EQ(at({10, 5})->kind, KindWire);
    }
}

TEST_F(Editing, APushButtonConductsOnlyWhileTheMouseHoldsIt) {
    PushButton& button = pushButtonAt({0, 0});
    user.press({2, 0});
    EXPECT_TRUE(button.isClosed());
    user.release();
    EXPECT_FALSE(button.isClosed());

    // A drag moves it, and it lets go as soon as the move starts.
    user.press({2, 0});
    user.moveTo({2, 2});
    EXPECT_FALSE(button.isClosed());
    user.release();
    EXPECT_FALSE(button.isClosed());
}

TEST_F(Editing, AHeldPushButtonLetsGoOnTheButtonUpWhateverHappenedMeanwhile) {
    const std::function<void(ScriptedUser&)> meanwhile[] = {
        [](ScriptedUser& u) { u.key(Key::Escape); },
        [](ScriptedUser& u) { u.key(Key::R); },
        [](ScriptedUser& u) { u.key(Key::Z, ctrl); },
    };
    for (const auto& interrupt : meanwhile) {
        PushButton& button = pushButtonAt({0, 0});
        user.click({2, 0}); // selected, so that the next press moves it
        user.press({2, 0});
        interrupt(user);
        user.release();
        EXPECT_FALSE(app.sim.circuit.elements.empty());
        for (const ElementPtr& e : elements())
            EXPECT_FALSE(static_cast<const PushButton&>(*e).isClosed());
        (void)button;
    }
}

TEST_F(Editing, EscapeWhileDrawingMakesNothing) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    user.press({4, 0}); // a wire from the resistor's pin
    user.moveTo({8, 3});
    user.key(Key::Escape);
    user.release();
    EXPECT_EQ(lines(), Lines{"R 0 0 4 0 0 0 R1"});
    EXPECT_EQ(app.editor.currentTool, SelectTool);

    user.key(Key::W);
    user.press({0, 5});
    user.moveTo({8, 5});
    user.key(Key::Escape);
    user.release();
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_EQ(app.editor.currentTool, KindWire); // the first Esc ends the drawing only
    user.key(Key::Escape);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
}

TEST_F(Editing, TheWireToolStaysForTheNextWireButAWireFromAPinReturnsToSelection) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    user.key(Key::W);
    user.drag({0, 5}, {4, 5});
    EXPECT_EQ(app.editor.currentTool, KindWire);
    user.key(Key::Escape);
    user.drag({4, 0}, {4, 5});
    EXPECT_EQ(app.editor.currentTool, SelectTool);
    EXPECT_EQ(elements().size(), 3u);
}

TEST_F(Editing, ADoubleClickSelectsTheElementAloneAndMovesNothing) {
    load("R 0 0 4 0 0 0 1 \"R1\"\nR 0 5 4 5 0 0 2 \"R2\"\n");
    user.key(Key::A, ctrl);
    user.click({2, 0});
    user.click({2, 0}, {.doubleClick = true});
    user.moveTo({2, 3});
    user.release();
    EXPECT_EQ(lines(), (Lines{"R 0 0 4 0 0 0 R1 *", "R 0 5 4 5 0 0 R2"}));
}

// Every edit is one step of the history: undo walks back through the states in order, redo
// forward again, and a click that changes nothing leaves no step.
TEST_F(Editing, EveryEditIsOneStepOfTheHistory) {
    const std::function<void(ScriptedUser&)> edits[] = {
        [](ScriptedUser& u) {
            u.pick(KindResistor);
            u.click({0, 0});
        },
        [](ScriptedUser& u) {
            u.key(Key::W);
            u.drag({4, 0}, {8, 3});
            u.key(Key::Escape);
        },
        [](ScriptedUser& u) {
            u.drag({2, 0}, {2, -2});
        },
        [](ScriptedUser& u) {
            u.drag({4, -2}, {5, -4});
        },
        [](ScriptedUser& u) { u.key(Key::R); },
        [](ScriptedUser& u) { u.key(Key::F); },
        [](ScriptedUser& u) { u.key(Key::Right); },
        [](ScriptedUser& u) { u.key(Key::D, ctrl); },
        [](ScriptedUser& u) { u.key(Key::Delete); },
        [](ScriptedUser& u) {
            u.key(Key::A, ctrl);
            u.key(Key::X, ctrl);
        },
        [](ScriptedUser& u) {
            u.moveTo({0, 10});
            u.key(Key::V, ctrl);
        },
    };
    std::vector<std::string> states{circuitSnapshot(app.sim)};
    for (const auto& edit : edits) {
        edit(user);
        user.click({-10, -10}, {.ctrl = true}); // a click on empty canvas changes nothing
        const std::string now = circuitSnapshot(app.sim);
        ASSERT_NE(now, states.back()) << "edit " << states.size();
        states.push_back(now);
        ASSERT_EQ(app.editor.history.undoStack.size(), states.size() - 1);
    }
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        user.key(Key::Z, ctrl);
        EXPECT_EQ(circuitSnapshot(app.sim), states[i]) << "undo to state " << i;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        user.key(Key::Y, ctrl);
        EXPECT_EQ(circuitSnapshot(app.sim), states[i]) << "redo to state " << i;
    }
}

// A circuit drawn only with the mouse and the keyboard saves as the expected file.
TEST_F(Editing, ACircuitDrawnByGesturesSavesAsTheExpectedFile) {
    ASSERT_TRUE(loadDocumentText(app, emptyCircuitText, ""));
    app.view = {20, 600, 400};
    user.pick(KindBattery);
    user.click({0, 4});
    user.pick(KindSwitch);
    user.click({0, 0});
    user.key(Key::Escape);
    user.drag({4, 0}, {8, 2}); // from the switch's pin, with a corner
    user.pick(KindLamp);
    user.key(Key::R);
    user.click({8, 2});
    user.key(Key::W);
    user.drag({8, 6}, {0, 4});
    user.key(Key::G);
    user.click({0, 6});
    user.click({2, 0});         // closes the switch
    user.drag({8, 4}, {10, 4}); // the lamp moves over, its wires follow
    user.pick(KindVoltmeter);
    user.drag({12, 2}, {12, 6});
    user.key(Key::W);
    user.drag({12, 2}, {10, 2});
    user.drag({12, 6}, {10, 6});
    user.key(Key::Escape);
    simulateFor(app, 0.01);
    // The voltmeter across the lit lamp: the battery less the drop on the closed contact.
    EXPECT_NEAR(elements()[9]->voltage(), 4.5, 1e-3);
    test::ScratchFolder folder;
    const std::string path = folder.path("drawn.kesv");
    ASSERT_TRUE(saveDocumentAs(app, path));
    EXPECT_EQ(test::readFile(path), test::readFile(KESTROVALE_TEST_DATA "/drawn_by_gestures.kesv"));
}

// Editing that must leave what it did not touch exactly as it was, and keep every coordinate
// within what a file can hold.
class SafeEditing : public test::EditingTest {
  protected:
    // Every element as a file holds it, one line each (without the selection).
    Lines fileLines() {
        Lines out;
        std::istringstream text(circuitToText(elements(), app.sim.dt, false, {}));
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line[0] != '$' && !line.starts_with("Kestrovale")) out.push_back(line);
        return out;
    }
    Lines firstFileLines(std::size_t count) {
        Lines all = fileLines();
        all.resize(std::min(count, all.size()));
        return all;
    }
    void loadExample(const char* name) {
        ASSERT_TRUE(loadDocumentText(app, test::readFile(std::string(KESTROVALE_EXAMPLES "/") + name), ""));
        app.view = {20, 600, 400};
    }
    std::string status() { return statusBarMessage(app, platform.clock).text; }
};

// Ctrl+A, Ctrl+D lays a copy of the 555 blinker two units off, over the original; dragged far
// to the right it takes nothing of the original along and joins it nowhere.
TEST_F(SafeEditing, ADuplicateLeavesTheCircuitUnderItAsItWas) {
    loadExample("astable_555.kesv");
    const Lines original = fileLines();
    const std::size_t count = original.size();
    user.key(Key::A, ctrl);
    user.key(Key::D, ctrl);
    ASSERT_EQ(elements().size(), 2 * count);
    EXPECT_EQ(firstFileLines(count), original);
    const Element& chip = *elements()[count + 4]; // the copy of the 555
    ASSERT_EQ(chip.kind, KindTimer555);
    const FloatRect body = chip.bounds();
    const IntPoint grab = snapToGrid({(body.left + body.right) / 2, (body.top + body.bottom) / 2});
    user.drag(grab, {grab.x + 60, grab.y});
    EXPECT_EQ(firstFileLines(count), original);
    ASSERT_EQ(elements().size(), 2 * count); // nothing split, nothing added
    for (std::size_t i = 0; i < count; ++i) {
        const Element &e = *elements()[i], &copy = *elements()[count + i];
        EXPECT_EQ((std::array{copy.x1, copy.y1}), (std::array{e.x1 + 62, e.y1 + 2})) << i;
        if (e.isTwoPoint()) {
            EXPECT_EQ((std::array{copy.x2, copy.y2}), (std::array{e.x2 + 62, e.y2 + 2})) << i;
        }
    }
    // The original runs as it did before, and so does the copy.
    simulateFor(app, 0.02);
    EXPECT_EQ(app.sim.error, "");
}

// Where the group is dropped, it joins the circuit: a pasted resistor dropped with its end on the
// middle of a wire splits that wire, but only then.
TEST_F(SafeEditing, APastedGroupJoinsTheCircuitWhereItIsDropped) {
    load("W 0 0 0 8 0 0 1 \"\"\nR 20 0 24 0 0 0 2 \"R1\"\n");
    user.click({22, 0});
    user.key(Key::C, ctrl);
    user.moveTo({0, 4});
    user.key(Key::V, ctrl); // R2 from (0, 4): its end on the wire, not yet joined
    EXPECT_EQ(lines(), (Lines{"W 0 0 0 8 0 0", "R 20 0 24 0 0 0 R1", "R 0 4 4 4 0 0 R2 *"}));
    user.drag({2, 4}, {2, 5});
    EXPECT_EQ(lines(), (Lines{"W 0 0 0 5 0 0", "R 20 0 24 0 0 0 R1", "R 0 5 4 5 0 0 R2 *", "W 0 5 0 8 0 0"}));
    // Put down, it is part of the circuit: the next move drags the wires on its pins along.
    user.drag({2, 5}, {2, 6});
    EXPECT_EQ(lines(), (Lines{"W 0 0 0 6 0 0", "R 20 0 24 0 0 0 R1", "R 0 6 4 6 0 0 R2 *", "W 0 6 0 8 0 0"}));
}

TEST_F(SafeEditing, ThePopUpMenusPasteLandsWhereTheCanvasWasRightClicked) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    user.click({2, 0});
    user.key(Key::C, ctrl);
    // The pop-up takes the pointer: the window hears it leave the canvas.
    platform.whileMenuShown = [&] { windowLeave(app); };
    platform.menuChoice = CommandPaste;
    user.rightClick({10, 7});
    EXPECT_EQ(lines().back(), "R 10 7 14 7 0 0 R2 *");
}

struct GestureEdit {
    const char* name;
    Key key;
    KeyModifiers modifiers;
};

std::ostream& operator<<(std::ostream& out, const GestureEdit& c) {
    return out << c.name;
}

class EditsDuringAGesture : public SafeEditing, public testing::WithParamInterface<GestureEdit> {};

// An edit from the keyboard in the middle of drawing a wire out of a terminal, drawing with the
// wire tool or drawing a resistor ends that drawing as Esc would: nothing is drawn when the button
// comes up, and a wire from a terminal returns to the selection tool.
TEST_P(EditsDuringAGesture, EndTheGestureFully) {
    const GestureEdit& edit = GetParam();
    const struct {
        std::function<void(ScriptedUser&)> start;
        int toolAfter;
    } gestures[] = {{[](ScriptedUser& u) {
                         u.press({4, 0});
                     },
                     SelectTool},
                    {[](ScriptedUser& u) {
                         u.key(Key::W);
                         u.press({0, 6});
                     },
                     KindWire},
                    {[](ScriptedUser& u) {
                         u.pick(KindResistor);
                         u.press({0, 6});
                     },
                     KindResistor}};
    for (const auto& gesture : gestures) {
        load("R 0 0 4 0 0 0 1 \"R1\"\nC 0 10 4 10 0 0 2 \"C1\"\n");
        user.click({2, 10});
        gesture.start(user);
        user.moveTo({8, 3});
        user.key(edit.key, edit.modifiers);
        EXPECT_EQ(app.editor.dragState, DragState::Idle) << edit.name;
        EXPECT_EQ(app.editor.currentTool, gesture.toolAfter) << edit.name;
        user.moveTo({9, 4});
        user.release();
        EXPECT_EQ(lines(), Lines{"R 0 0 4 0 0 0 R1"}) << edit.name; // C1 deleted, nothing drawn
        user.key(Key::Escape);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, EditsDuringAGesture,
                         testing::Values(GestureEdit{"Delete", Key::Delete, {}},
                                         GestureEdit{"Backspace", Key::Backspace, {}},
                                         GestureEdit{"CtrlX", Key::X, ctrl}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether two wires lie on one line and share a stretch longer than a point.
bool overlap(const Element& a, const Element& b) {
    const long long dx = a.x2 - a.x1, dy = a.y2 - a.y1;
    const auto onLine = [&](int x, int y) { return dx * (y - a.y1) == dy * (x - a.x1); };
    if ((dx == 0 && dy == 0) || !onLine(b.x1, b.y1) || !onLine(b.x2, b.y2)) return false;
    const auto along = [&](int x, int y) { return dx != 0 ? (x - a.x1) * dx : (y - a.y1) * dy; };
    const long long s = along(b.x1, b.y1), t = along(b.x2, b.y2);
    return std::max(0LL, std::min(s, t)) < std::min(along(a.x2, a.y2), std::max(s, t));
}

std::vector<std::string> overlappingWires(const ElementList& elements) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < elements.size(); ++i)
        for (std::size_t j = i + 1; j < elements.size(); ++j)
            if (elements[i]->kind == KindWire && elements[j]->kind == KindWire &&
                overlap(*elements[i], *elements[j]))
                found.push_back(std::to_string(i) + " and " + std::to_string(j));
    return found;
}

// An LED box-selected with its two vertical wires, moved right, right and up: the wire left
// behind at the top gets a leg that runs back along the moved wire.
TEST_F(SafeEditing, AMoveLeavesNoWireTwiceAndNoWiresOverlapping) {
    load("W 0 0 8 0 0 0 1 \"\"\nW 8 0 8 2 0 0 2 \"\"\nLED 8 2 8 6 0 0 3 \"D1\"\n"
         "W 8 6 8 8 0 0 4 \"\"\nW 8 8 0 8 0 0 5 \"\"\nV 0 8 0 0 0 0 6 \"U1\"\n");
    user.drag({6, 1}, {10, 7});
    ASSERT_EQ(std::ranges::count_if(elements(), [](const ElementPtr& e) { return e->selected; }), 3);
    for (Key key : {Key::Right, Key::Right, Key::Up}) {
        user.key(key);
        EXPECT_EQ(overlappingWires(elements()), std::vector<std::string>{});
    }
    EXPECT_EQ(lines(),
              (Lines{"W 0 0 10 0 0 0", "W 10 -1 10 0 0 0 *", "LED 10 1 10 5 0 0 D1 *", "W 10 5 10 7 0 0 *",
                     "W 10 8 0 8 0 0", "V 0 8 0 0 0 0 U1", "W 10 8 10 7 0 0", "W 10 0 10 1 0 0 *"}));
}

// Random moves of the selection by drags and arrow keys over every example: after each, no two
// wires overlap.
TEST_F(SafeEditing, NoMoveEverLeavesWiresOverlapping) {
    std::mt19937 random(25);
    for (const char* name :
         {"astable_555.kesv", "bridge_rectifier.kesv", "led_switch.kesv", "transistor_switch.kesv"}) {
        loadExample(name);
        ASSERT_EQ(overlappingWires(elements()), std::vector<std::string>{}) << name;
        for (int move = 0; move < 40; ++move) {
            const auto step = [&] { return int(random() % 9) - 4; };
            // Grabs an element by its middle (or the wire that starts at a pin there) and drags
            // it, then moves whatever is selected by a key; or selects by a box first.
            const FloatRect r = elements()[random() % elements().size()]->bounds();
            const IntPoint a = snapToGrid({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            user.key(Key::Escape);
            if (random() % 3 == 0)
                user.drag({a.x - 3, a.y - 3}, {a.x + step(), a.y + step()});
            else
                user.drag(a, {a.x + step(), a.y + step()});
            user.key(std::array{Key::Left, Key::Up, Key::Right, Key::Down}[random() % 4]);
            ASSERT_EQ(overlappingWires(elements()), std::vector<std::string>{}) << name << " move " << move;
        }
        EXPECT_GT(app.editor.history.undoStack.size(), 40u) << name;
    }
}

// A wire across the whole grid: no edit may take a coordinate past what a file holds. What does
// not fit stops at the edge or is refused, with a warning.
TEST_F(SafeEditing, EditsStayWithinTheGrid) {
    const std::string across = "W -2147483648 0 2147483647 0 0 0 1 \"\"\n";
    const struct {
        const char* name;
        std::function<void(ScriptedUser&)> edit;
        Lines expected;
    } cases[] = {
        {"Right", [](ScriptedUser& u) { u.key(Key::Right); }, {"W -2147483648 0 2147483647 0 0 0 *"}},
        {"Rotate", [](ScriptedUser& u) { u.key(Key::R); }, {"W -2147483648 0 2147483647 0 0 0 *"}},
        {"Duplicate",
         [](ScriptedUser& u) { u.key(Key::D, ctrl); },
         {"W -2147483648 0 2147483647 0 0 0", "W -2147483648 2 2147483647 2 0 0 *"}},
        {"PasteAtTheMouse",
         [](ScriptedUser& u) {
             u.key(Key::C, ctrl);
             u.moveTo({10, 10});
             u.key(Key::V, ctrl);
         },
         {"W -2147483648 0 2147483647 0 0 0", "W -2147483648 10 2147483647 10 0 0 *"}},
        {"Drag",
         [](ScriptedUser& u) {
             u.drag({3, 0}, {5, 1});
         },
         {"W -2147483648 1 2147483647 1 0 0 *"}},
    };
    for (const auto& c : cases) {
        load(across);
        user.key(Key::A, ctrl);
        app.status = {};
        c.edit(user);
        EXPECT_EQ(lines(), c.expected) << c.name;
        EXPECT_EQ(status(), "The selection cannot go past the edge of the grid.") << c.name;
    }
}

} // namespace
} // namespace kestrovale
