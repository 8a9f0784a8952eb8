/*
 * Tests the element properties window: which elements open it, how buildPropertiesForm lays out
 * captions, controls, hint and buttons at a scale and within a height limit, and how
 * confirmProperties turns the controls' entries into one undoable edit or refuses them. The
 * fixture builds FieldEntry lists from the open form, so a test opens the window, changes one
 * entry and confirms, then reads the element, the undo stack, the status and the verdict.
 * fileLines serialises the circuit so stored values can be compared in file form. Double-click and
 * the Properties command are checked as the ways in, and the self-check as the case where nothing
 * opens.
 */
#include "app/dialogs/properties.h"

#include "app/commands.h"
#include "app/editing_fixture.h"
#include "editor/history.h"
#include "io/circuit_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace kestrovale {
namespace {

using Lines = std::vector<std::string>;

class Properties : public test::EditingTest {
  protected:
    // at() throws on a bad index, so a test with the wrong element count fails instead of reading
    // past the list.
    Element& element(std::size_t index = 0) { return *elements().at(index); }

    // Opens the window on an element that must open it.
    const PropertiesForm& open(std::size_t index = 0) {
        EXPECT_TRUE(openPropertiesWindow(app, element(index)));
        return *app.properties;
    }

    // What the controls hold when the user changes nothing.
    std::vector<FieldEntry> untouched() const {
        std::vector<FieldEntry> entries;
        for (const PropertyField& f : app.properties->fields)
            entries.push_back({f.text, f.control == PropertyControl::LineEdit ? -1 : f.position});
        return entries;
    }

    // The controls as the user left them after typing `text` into field `field`.
    std::vector<FieldEntry> typed(std::size_t field, const std::string& text) const {
        std::vector<FieldEntry> entries = untouched();
        // Only that field's text changes; every other entry stays as the form built it.
        entries.at(field).text = text;
        return entries;
    }

    // The element lines of the circuit as a file holds them.
    std::vector<std::string> fileLines() {
        // The header line, the $ setting lines and blank lines are dropped, leaving one line per
        // element in the file's own form, with values such as r=4700.
        std::istringstream text(circuitToText(elements(), app.sim.dt, false, {}));
        std::vector<std::string> out;
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line[0] != '$' && !line.starts_with("Kestrovale")) out.push_back(line);
        return out;
    }

    std::size_t undoSteps() const { return app.editor.history.undoStack.size(); }

    // Captions in form order; where an element has a designator it comes first, so the resistor's
    // resistance, its props[0], is field 1 and the potentiometer's wiper, props[1], is field 2.
    static std::vector<std::string> captions(const PropertiesForm& form) {
        std::vector<std::string> out;
        for (const PropertyField& f : form.fields)
            out.push_back(f.caption);
        return out;
    }
};

TEST_F(Properties, OnlyElementsWithSomethingToEditOpenTheWindow) {
    load("GND 0 0 0 1 0 0 1\nPROBE 4 0 4 -2 0 0 2\n555 10 0 0 0 0 0 3 \"IO1\"\nAND 20 0 0 0 0 0 4\n");
    // Ground and probe have nothing to edit: no window is shown and app.properties stays empty.
    EXPECT_FALSE(openPropertiesWindow(app, element(0)));
    EXPECT_FALSE(openPropertiesWindow(app, element(1)));
    EXPECT_EQ(platform.propertiesWindowsShown, 0);
    EXPECT_FALSE(app.properties);

    // The timer offers only its designator, so there is no hint and the focus starts on field 0.
    const PropertiesForm& timer = open(2);
    EXPECT_EQ(captions(timer), std::vector<std::string>{"Designator"});
    EXPECT_EQ(timer.fields[0].text, "IO1");
    EXPECT_TRUE(timer.hint.empty());
    EXPECT_EQ(timer.firstFocus, 0);

    const PropertiesForm& gate = open(3);
    // The gate's input count is a list of the choices 2 to 4; opening its window while the timer's
    // is open closes the timer's, counted once.
    EXPECT_EQ(captions(gate), (std::vector<std::string>{"Number of inputs", "Logic 1 voltage  [V]"}));
    EXPECT_EQ(gate.fields[0].control, PropertyControl::List);
    EXPECT_EQ(gate.fields[0].choices, (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_FALSE(gate.hint.empty());
    EXPECT_EQ(platform.propertiesWindowsClosed, 1) << "opening another element closes the first window";
}

TEST_F(Properties, EachPropertyTypeHasItsControl) {
    load("R 0 0 4 0 0 0 1 \"R1\" r=4700\nPOT 0 5 0 0 0 0 2 \"P1\" pos=0.25\n"
         "LED 10 0 10 4 0 0 3 \"D1\" color=3\nTEXT 20 0 0 0 0 0 4 \"\" text=\"two\\nlines\"\n");
    const PropertiesForm& resistor = open(0);
    EXPECT_EQ(resistor.title, "Properties – R1 – Resistor");
    EXPECT_EQ(resistor.header, "R1 – Resistor");
    EXPECT_EQ(resistor.description, "Linear resistance, U = R·I.");
    EXPECT_EQ(captions(resistor), (std::vector<std::string>{"Designator", "Resistance  [Ω]"}));
    EXPECT_EQ(resistor.fields[1].control, PropertyControl::LineEdit);
    // 4700 is shown with a prefix, as 4.7k.
    EXPECT_EQ(resistor.fields[1].text, "4.7k");
    EXPECT_EQ(resistor.firstFocus, 1) << "the first property, not the designator, takes the focus";
    EXPECT_EQ(resistor.hint, "You can type values with prefixes, e.g. 4.7k, 4k7, 100n, 2.2M, 10u, 1m.");

    const PropertiesForm& pot = open(1);
    EXPECT_EQ(pot.fields[2].control, PropertyControl::Slider);
    // The slider runs in thousandths: the stored wiper 0.25 shows as 250.
    EXPECT_EQ(pot.fields[2].position, 250);
    EXPECT_EQ(pot.fields[2].caption, "Wiper position");

    const PropertiesForm& led = open(2);
    // The LED's stored colour 3 selects list entry 3, Blue.
    EXPECT_EQ(led.fields[1].choices.at(3), "Blue");
    EXPECT_EQ(led.fields[1].position, 3);

    const PropertiesForm& note = open(3);
    EXPECT_EQ(note.fields[0].control, PropertyControl::TextEdit);
    // The \n escaped in the file's text= value arrives as a real line break, in a multi-line edit
    // 80 pixels tall whose caption is not centred; with no designator the focus starts on it.
    EXPECT_EQ(note.fields[0].text, "two\nlines");
    EXPECT_FALSE(note.fields[0].captionCentred);
    EXPECT_EQ(note.fields[0].controlRect.height, 80);
    EXPECT_EQ(note.firstFocus, 0);
}

TEST_F(Properties, RowsArePlacedAtTheInterfaceScale) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    const struct {
        float scale;
        // Rects read x, y, width, height, and each value at 1.5 is the value at 1 times 1.5: the
        // header 22 16 436 22, spanning 22 to 458 of a 480-wide window, becomes 33 24 654 33, and
        // the window 480 × 302 becomes 720 × 453. Cancel sits at 208 + 120 + 10 = 338, right of
        // OK.
        DialogRect header, designatorControl, valueCaption, hint, status, ok, cancel;
        int width, height;
    } cases[] = {
        {1,
         {22, 16, 436, 22},
         {232, 88, 226, 28},
         {22, 126, 200, 28},
         {22, 166, 436, 40},
         {22, 208, 436, 38},
         {208, 248, 120, 32},
         {338, 248, 120, 32},
         480,
         302},
        {1.5f,
         {33, 24, 654, 33},
         {348, 132, 339, 42},
         {33, 189, 300, 42},
         {33, 249, 654, 60},
         {33, 312, 654, 57},
         {312, 372, 180, 48},
         {507, 372, 180, 48},
         720,
         453},
    };
    for (const auto& c : cases) {
        const PropertiesForm form = buildPropertiesForm(element(), c.scale);
        EXPECT_EQ(form.headerRect, c.header) << c.scale;
        EXPECT_EQ(form.fields[0].controlRect, c.designatorControl) << c.scale;
        EXPECT_EQ(form.fields[1].captionRect, c.valueCaption) << c.scale;
        EXPECT_EQ(form.hintRect, c.hint) << c.scale;
        EXPECT_EQ(form.statusRect, c.status) << c.scale;
        EXPECT_EQ(form.okRect, c.ok) << c.scale;
        EXPECT_EQ(form.cancelRect, c.cancel) << c.scale;
        EXPECT_EQ(form.width, c.width) << c.scale;
        EXPECT_EQ(form.height, c.height) << c.scale;
    }
}

// On a screen too low for the window the rows scroll; the status line and the buttons stay in
// view under them and the window fits the limit.
TEST_F(Properties, ATallWindowScrollsItsRowsAboveTheButtons) {
    load("OA 0 0 0 0 0 0 1 \"IO1\"\n");
    const struct {
        float scale;
        int limit;
        bool scrolls;
    } cases[] = {{1, 0, false}, {1, 2000, false}, {2, 700, true}, {1, 300, true}};
    for (const auto& c : cases) {
        const PropertiesForm natural = buildPropertiesForm(element(), c.scale);
        const PropertiesForm form = buildPropertiesForm(element(), c.scale, c.limit);
        EXPECT_EQ(form.band.scrolls(), c.scrolls) << c.limit;
        if (!c.scrolls) {
            EXPECT_EQ(form.height, natural.height) << c.limit;
            continue;
        }
        EXPECT_LE(form.height, c.limit);
        EXPECT_EQ(form.statusRect.y, form.band.viewport) << "right under the rows' viewport";
        // The margin below OK in the natural window is kept: OK's bottom plus that margin gives
        // the squeezed window's height.
        EXPECT_EQ(form.okRect.y + form.okRect.height +
                      (natural.height - natural.okRect.y - natural.okRect.height),
                  form.height);
        // Every row lies in the band that scrolls.
        for (const PropertyField& f : form.fields)
            EXPECT_LE(f.controlRect.y + f.controlRect.height, form.band.bottom);
    }
}

TEST_F(Properties, OkWithoutChangesLeavesNoTrace) {
    // 1234567.8 shows as 1.23457M; left untouched it keeps its digits.
    load("R 0 0 4 0 0 0 1 \"R1\" r=1234567.8\n");
    open();
    // The shown text 1.23457M would parse to another number, so the exact value kept here shows
    // that text equal to what the form showed leaves the stored value alone; no step, no modified
    // flag and no status follow.
    EXPECT_TRUE(confirmProperties(app, untouched()).close);
    EXPECT_EQ(element().props[0].value, 1234567.8);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(app.document.modified);
    EXPECT_TRUE(app.status.text.empty());
}

TEST_F(Properties, ATypedValueIsOneUndoStep) {
    // A prefix used as the decimal point (4k7), a decimal comma, a space plus the unit symbol, and
    // zero all parse; each stores r=4700 or r=0.
    const struct {
        const char* typed;
        const char* line;
    } cases[] = {
        {"4k7", "R 0 0 4 0 0 0 1 \"R1\" r=4700"},
        {"4,7k", "R 0 0 4 0 0 0 1 \"R1\" r=4700"},
        {"4.7 kΩ", "R 0 0 4 0 0 0 1 \"R1\" r=4700"},
        {"0", "R 0 0 4 0 0 0 1 \"R1\" r=0"},
    };
    for (const auto& c : cases) {
        load("R 0 0 4 0 0 0 1 \"R1\"\n");
        // Cleared so the expected single step counts this confirm alone.
        clearHistory(app.editor.history);
        open();
        // Cleared so the check below shows that the confirm itself asks for both a rebuild and a
        // restamp.
        app.sim.needsRebuild = app.sim.needsRestamp = false;
        EXPECT_TRUE(confirmProperties(app, typed(1, c.typed)).close);
        EXPECT_EQ(fileLines(), std::vector<std::string>{c.line}) << c.typed;
        EXPECT_EQ(undoSteps(), 1u);
        EXPECT_TRUE(app.document.modified);
        EXPECT_TRUE(app.sim.needsRebuild && app.sim.needsRestamp);
        EXPECT_EQ(app.status.text, "Properties saved: R1 – Resistor");
        runCommand(app, CommandUndo);
        // Undo brings back r=1000, the value a resistor loaded without r= has.
        EXPECT_EQ(fileLines(), std::vector<std::string>{"R 0 0 4 0 0 0 1 \"R1\" r=1000"});
    }
}

// The window keeps its labels' layout between frames; after an edit that lengthens a value it
// is laid out again, as a fresh one would be (the label's side, the area it is culled by).
TEST_F(Properties, AValueEditLaysTheLabelsOutAgain) {
    app.settings.showValues = true;
    load("R 0 0 0 4 0 0 1 \"R1\" r=1\nR 3 0 3 4 0 0 2 \"R2\" r=1\n");
    // Lays the labels out for the current elements and switches and returns their painted extents,
    // so the app's kept layout and a fresh one can be compared.
    const auto layOut = [&](PaintLayout& layout) {
        layout.update(elements(), {app.settings.showValues, app.circuitEdits});
        return layout.paintExtents();
    };
    const std::vector<FloatRect> before = layOut(app.paintLayout);
    open();
    // The resistance grows from 1 to 1234567.8, lengthening its shown value.
    ASSERT_TRUE(confirmProperties(app, typed(1, "1234567.8")).close);
    const std::vector<FloatRect> kept = layOut(app.paintLayout);
    PaintLayout fresh;
    EXPECT_EQ(kept, layOut(fresh));
    // The kept layout must also differ from the one before the edit, so the equality above is not
    // just an unchanged layout.
    EXPECT_NE(kept, before);
}

TEST_F(Properties, AnUnreadableNumberIsRefusedAndNothingIsApplied) {
    for (int language : {English, Slovak}) {
        test::LanguageScope scope(language);
        load("R 0 0 4 0 0 0 1 \"R1\"\nR 0 5 4 5 0 0 2 \"R2\"\n");
        open();
        // The designator is valid and the value is not; the refusal applies neither, so the label
        // stays R1.
        std::vector<FieldEntry> entries = typed(1, "abc");
        entries[0].text = "R9";
        const int beeps = platform.beeps;
        const PropertiesVerdict verdict = confirmProperties(app, entries);
        EXPECT_FALSE(verdict.close);
        EXPECT_EQ(verdict.invalidField, 1);
        EXPECT_EQ(verdict.message, language == English
                                       ? "Invalid value: Resistance. Examples: 4.7k, 4k7, 100n, 2.2M, 10u"
                                       : "Neplatná hodnota: Odpor. Príklady: 4.7k, 4k7, 100n, 2,2M, 10u");
        // One beep per refusal.
        EXPECT_EQ(platform.beeps, beeps + 1);
        EXPECT_EQ(element().label, "R1");
        EXPECT_EQ(element().props[0].value, 1000);
        EXPECT_EQ(undoSteps(), 0u);
        EXPECT_TRUE(app.properties) << "the window stays open";
    }
}

TEST_F(Properties, AnLedColourSetsItsForwardVoltageUnlessOneWasTyped) {
    const struct {
        const char* typedVoltage; // null: the field is left alone
        double stored;
    } cases[] = {{nullptr, 3.1}, {"2.5", 2.5}};
    for (const auto& c : cases) {
        load("LED 0 0 0 4 0 0 1 \"D1\"\n");
        open();
        std::vector<FieldEntry> entries = untouched();
        // Position 3 selects Blue.
        entries[1].position = 3; // Blue
        if (c.typedVoltage) entries[2].text = c.typedVoltage;
        confirmProperties(app, entries);
        EXPECT_EQ(element().prop("color")->value, 3);
        // Left alone, vf follows the colour, 3.1 for Blue; typed, the typed 2.5 wins; either way
        // colour and voltage make one undo step.
        EXPECT_DOUBLE_EQ(element().prop("vf")->value, c.stored);
        EXPECT_EQ(undoSteps(), 1u);
    }
}

TEST_F(Properties, AnUntouchedSliderKeepsAFinerValue) {
    const struct {
        int position;
        double stored;
    } cases[] = {{333, 1.0 / 3}, {500, 0.5}, {0, 0}};
    for (const auto& c : cases) {
        load("POT 0 5 0 0 0 0 1 \"P1\"\n");
        element().props[1].value = 1.0 / 3;
        open();
        std::vector<FieldEntry> entries = untouched();
        entries[2].position = c.position;
        confirmProperties(app, entries);
        EXPECT_EQ(element().props[1].value, c.stored) << c.position;
    }
}

TEST_F(Properties, TextAndDesignatorAreStoredAsTyped) {
    load("TEXT 0 0 0 0 0 0 1\nR 0 5 4 5 0 0 2 \"R1\"\n");
    open(0);
    // CRLF line ends are stored as LF.
    confirmProperties(app, typed(0, "first\r\nsecond"));
    EXPECT_EQ(element(0).props[0].text, "first\nsecond");

    open(1);
    // An empty designator is stored empty; displayName then gives the type name, which the status
    // message uses as well.
    confirmProperties(app, typed(0, ""));
    EXPECT_EQ(element(1).label, "");
    EXPECT_EQ(element(1).displayName(), "Resistor");
    EXPECT_EQ(app.status.text, "Properties saved: Resistor");
}

TEST_F(Properties, AnElementGoneMeanwhileIsNotEdited) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    open();
    // The element disappears while the window is open; confirming still closes the window and
    // records nothing.
    elements().clear();
    EXPECT_TRUE(confirmProperties(app, typed(1, "4k7")).close);
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(Properties, DoubleClickAndEditPropertiesOpenTheWindow) {
    load("R 0 0 4 0 0 0 1 \"R1\"\nR 0 5 4 5 0 0 2 \"R2\"\nGND 10 0 10 1 0 0 3\n");
    // Double-clicking R2 selects it and opens its window, whose elementId is R2's file number 2.
    user.doubleClick({2, 5});
    ASSERT_TRUE(app.properties);
    EXPECT_EQ(app.properties->elementId, 2);
    EXPECT_EQ(lines(), (Lines{"R 0 0 4 0 0 0 R1", "R 0 5 4 5 0 0 R2 *", "GND 10 0 10 1 0 0"}));
    closePropertiesWindow(app);

    runCommand(app, CommandSelectAll);
    runCommand(app, CommandProperties);
    EXPECT_FALSE(app.properties) << "nothing opens with several selected";
    user.key(Key::Escape);
    user.click({2, 0});
    runCommand(app, CommandProperties);
    ASSERT_TRUE(app.properties);
    EXPECT_EQ(app.properties->elementId, 1);
    closePropertiesWindow(app);

    user.doubleClick({10, 0});
    EXPECT_FALSE(app.properties);
    EXPECT_EQ(lines().back(), "GND 10 0 10 1 0 0 *") << "ground has nothing to edit and is only selected";
}

TEST_F(Properties, TheSelfCheckNeverOpensTheWindow) {
    load("R 0 0 4 0 0 0 1 \"R1\"\n");
    // In the self-check a double-click opens nothing and the platform is never asked for a window.
    app.selfCheck = true;
    user.doubleClick({2, 0});
    EXPECT_FALSE(app.properties);
    EXPECT_EQ(platform.propertiesWindowsShown, 0);
}

} // namespace
} // namespace kestrovale
