/*
 * Tests how menus are built from the application's state: the menu bar menus from buildMenu, the
 * canvas right-click menu from canvasContextMenu, the waveforms menu, and showMenuAt, which runs
 * whatever the fake platform reports as chosen. The fixture's helpers build a fresh menu for every
 * question, so each answer reflects the state at that moment, as a real opening would. Items are
 * searched through submenus as well, and item lists show separators and submenu titles as 0.
 * Canvas tests load small circuits and right-click at pixel positions that map onto grid points.
 */
#include "app/surfaces/menus.h"

#include "app/commands.h"
#include "app/editing_fixture.h"
#include "app/window.h"
#include "editor/history.h"
#include "render/theme.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

class Menus : public test::EditingTest {
  protected:
    // The item with `id` anywhere in the menu, submenus included.
    static const MenuItem* find(const Menu& menu, int id) {
        // Searches depth first: an item's own id is tested before its submenu, and separators
        // never match.
        for (const MenuItem& item : menu) {
            if (item.id == id && !item.isSeparator()) return &item;
            if (const MenuItem* inner = find(item.submenu, id)) return inner;
        }
        return nullptr;
    }
    // Looks only at the top level, among items with id 0, and matches the displayed text, so the
    // title depends on the interface language.
    static const MenuItem* submenuTitled(const Menu& menu, const std::string& title) {
        for (const MenuItem& item : menu)
            if (item.id == 0 && item.text == title) return &item;
        return nullptr;
    }
    // Separators become 0, and submenu titles carry id 0 themselves, so both show as 0 in the
    // expected lists.
    static std::vector<int> ids(const Menu& menu) {
        std::vector<int> out;
        for (const MenuItem& item : menu)
            out.push_back(item.isSeparator() ? 0 : item.id);
        return out;
    }
    // A missing item is reported as a test failure and then treated as enabled, so the test goes
    // on to its other checks.
    bool disabled(int menuNumber, int id) {
        const Menu menu = buildMenu(app, menuNumber);
        const MenuItem* item = find(menu, id);
        EXPECT_NE(item, nullptr) << id;
        return item && item->disabled;
    }
    bool checked(int menuNumber, int id) {
        const Menu menu = buildMenu(app, menuNumber);
        const MenuItem* item = find(menu, id);
        EXPECT_NE(item, nullptr) << id;
        return item && item->checked;
    }
};

TEST_F(Menus, EditMenuFollowsSelectionClipboardAndHistory) {
    // A loaded resistor with nothing selected, an empty clipboard and no history: only Select all
    // is enabled.
    load("R 0 0 4 0 0 0 1 \"R1\" r=1000\n");
    const std::vector<int> selectionItems{CommandCut, CommandCopy, CommandDuplicate, CommandDelete};
    for (int id : selectionItems)
        EXPECT_TRUE(disabled(MenuEdit, id)) << id;
    EXPECT_TRUE(disabled(MenuEdit, CommandPaste));
    EXPECT_TRUE(disabled(MenuEdit, CommandUndo));
    EXPECT_TRUE(disabled(MenuEdit, CommandRedo));
    EXPECT_FALSE(disabled(MenuEdit, CommandSelectAll));

    // Select all enables the selection items, Copy fills the clipboard for Paste, and Delete makes
    // one undo step; undoing it leaves nothing to undo and one step to redo.
    runCommand(app, CommandSelectAll);
    for (int id : selectionItems)
        EXPECT_FALSE(disabled(MenuEdit, id)) << id;
    runCommand(app, CommandCopy);
    EXPECT_FALSE(disabled(MenuEdit, CommandPaste));
    runCommand(app, CommandDelete);
    EXPECT_FALSE(disabled(MenuEdit, CommandUndo));
    EXPECT_TRUE(disabled(MenuEdit, CommandRedo));
    runCommand(app, CommandUndo);
    EXPECT_TRUE(disabled(MenuEdit, CommandUndo));
    EXPECT_FALSE(disabled(MenuEdit, CommandRedo));

    // Text on the clipboard that is no circuit has nothing to paste.
    app.editor.clipboardText.clear();
    platform.copyText("hello");
    EXPECT_TRUE(disabled(MenuEdit, CommandPaste));
    platform.copyText("Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=1000\n");
    EXPECT_FALSE(disabled(MenuEdit, CommandPaste));
}

// The defaults first, then state changed partly through commands and partly by setting fields
// directly; each rebuilt menu ticks whatever the state is now.
TEST_F(Menus, ChecksFollowTheStateAtEachOpening) {
    EXPECT_FALSE(checked(MenuView, CommandScopeStrip));
    EXPECT_TRUE(checked(MenuView, CommandShowValues));
    EXPECT_FALSE(checked(MenuView, CommandAnsiSymbols));
    EXPECT_TRUE(checked(MenuView, CommandThemeSystem));
    EXPECT_TRUE(checked(MenuView, CommandModeExtended));
    EXPECT_FALSE(checked(MenuView, CommandModeBasic));
    EXPECT_TRUE(checked(MenuView, CommandEnglish));
    EXPECT_TRUE(checked(MenuView, CommandWiresByVoltage));
    EXPECT_TRUE(checked(MenuSimulation, CommandIdealMeasurement));
    EXPECT_FALSE(checked(MenuSimulation, CommandWaveforms));
    EXPECT_TRUE(disabled(MenuFile, CommandExportCsv));

    runCommand(app, CommandScopeStrip);
    runCommand(app, CommandShowValues);
    runCommand(app, CommandAnsiSymbols);
    app.settings.theme = ThemeDark;
    // Wire colouring 1 is the by-node mode: it ticks Wires by node and clears Wires by voltage.
    app.settings.wireColours = 1;
    app.settings.realMeasurement = true;
    app.waveformsOpen = true;
    // Valid waveforms are what enable Export CSV in the File menu.
    app.waves.waveformsValid = true;
    EXPECT_TRUE(checked(MenuView, CommandScopeStrip));
    EXPECT_FALSE(checked(MenuView, CommandShowValues));
    EXPECT_TRUE(checked(MenuView, CommandAnsiSymbols));
    EXPECT_FALSE(checked(MenuView, CommandThemeSystem));
    EXPECT_TRUE(checked(MenuView, CommandThemeDark));
    EXPECT_TRUE(checked(MenuView, CommandWiresByNode));
    EXPECT_FALSE(checked(MenuView, CommandWiresByVoltage));
    EXPECT_TRUE(checked(MenuSimulation, CommandRealMeasurement));
    EXPECT_FALSE(checked(MenuSimulation, CommandIdealMeasurement));
    EXPECT_TRUE(checked(MenuSimulation, CommandWaveforms));
    EXPECT_FALSE(disabled(MenuFile, CommandExportCsv));
}

// The Run item names the action a click will take, so a running simulation shows Pause; the text
// after the tab is the shortcut, translated as well.
TEST_F(Menus, RunItemSaysWhatItWillDoInTheInterfaceLanguage) {
    const struct {
        int language;
        bool running;
        const char* text;
    } cases[] = {{English, false, "Run\tSpace"},
                 {English, true, "Pause\tSpace"},
                 {Slovak, false, "Spustiť\tMedzerník"},
                 {Slovak, true, "Pozastaviť\tMedzerník"}};
    for (const auto& c : cases) {
        // The language holds only for this iteration and is restored when the scope ends.
        test::LanguageScope language(c.language);
        app.simRunning = c.running;
        EXPECT_EQ(find(buildMenu(app, MenuSimulation), CommandRun)->text, c.text);
    }
}

TEST_F(Menus, EveryMenuHasItsItemsInOrderInBothLanguages) {
    // Zeros stand for separators and submenu titles, such as the Examples submenu found below by
    // its title.
    const std::vector<int> file{CommandNew,
                                CommandOpen,
                                0,
                                0,
                                0,
                                CommandSave,
                                CommandSaveAs,
                                0,
                                CommandExportPng,
                                CommandExportSvg,
                                CommandExportPdf,
                                CommandExportSpice,
                                CommandExportCsv,
                                CommandExportResponseCsv,
                                0,
                                CommandSettings,
                                0,
                                CommandExit};
    const std::vector<int> edit{
        CommandUndo,       CommandRedo,   0, CommandCut,       CommandCopy, CommandPaste,
        CommandDuplicate,  CommandDelete, 0, CommandSelectAll, 0,           CommandRotateRight,
        CommandRotateLeft, CommandMirror};
    const std::vector<int> help{CommandHelp, CommandAbout};
    const struct {
        int language;
        const char* open;
        const char* rotate;
        const char* zoomOut;
        const char* examples;
        const char* theme;
        const char* help;
    } cases[] = {
        {English, "Open…\tCtrl+O", "↻  Rotate right\tR", "Zoom out\t−", "Examples", "Same as system",
         "Controls and keyboard shortcuts\tF1"},
        {Slovak, "Otvoriť…\tCtrl+O", "↻  Otočiť doprava\tR", "Oddialiť\t−", "Príklady", "Podľa systému",
         "Ovládanie a klávesové skratky\tF1"},
    };
    for (const auto& c : cases) {
        test::LanguageScope language(c.language);
        const Menu fileMenu = buildMenu(app, MenuFile);
        EXPECT_EQ(ids(fileMenu), file);
        EXPECT_EQ(ids(buildMenu(app, MenuEdit)), edit);
        EXPECT_EQ(ids(buildMenu(app, MenuHelp)), help);
        EXPECT_EQ(find(fileMenu, CommandOpen)->text, c.open);
        EXPECT_NE(submenuTitled(fileMenu, c.examples), nullptr);
        EXPECT_EQ(find(buildMenu(app, MenuEdit), CommandRotateRight)->text, c.rotate);
        EXPECT_EQ(find(buildMenu(app, MenuView), CommandZoomOut)->text, c.zoomOut);
        EXPECT_EQ(find(buildMenu(app, MenuView), CommandThemeSystem)->text, c.theme);
        EXPECT_EQ(find(buildMenu(app, MenuHelp), CommandHelp)->text, c.help);
        // The language submenu carries the same bilingual title in both languages.
        EXPECT_NE(submenuTitled(buildMenu(app, MenuView), "Jazyk / Language"), nullptr);
    }
    // An unknown menu number gives an empty menu.
    EXPECT_TRUE(buildMenu(app, 905).empty());
}

// The fake platform returns menuChoice as the chosen item; 0 means the menu was dismissed.
TEST_F(Menus, AMenuRunsTheChosenCommandAndNothingWhenDismissed) {
    platform.menuChoice = CommandScopeStrip;
    showMenuAt(app, buildMenu(app, MenuView), 10, 20);
    EXPECT_TRUE(app.scopeVisible);
    platform.menuChoice = 0;
    showMenuAt(app, buildMenu(app, MenuView), 10, 20);
    // The scope stays visible, so the dismissed menu did not toggle the strip back; both menus
    // were still shown.
    EXPECT_TRUE(app.scopeVisible);
    EXPECT_EQ(platform.menus.size(), 2u);
}

// Grid (0, 0) lies at (600, 400), 20 px per unit: R1 from (0, 0) to (4, 0), S1 below it, a wire.
constexpr const char* threeParts = "R 0 0 4 0 0 0 1 \"R1\" r=1000\n"
                                   "S 0 4 4 4 0 0 2 \"S1\" on=0\n"
                                   "W 0 8 4 8 0 0 3 \"\" color=0\n";

// Pixel (640, 480) is grid (2, 4), on S1. The earlier selection of R1 is dropped and S1 alone is
// marked with the asterisk; a switch's menu starts with its press toggle, then its oscilloscope
// items.
TEST_F(Menus, RightClickOnAnUnselectedElementSelectsItAlone) {
    load(threeParts);
    elements()[0]->selected = true;
    const Menu menu = canvasContextMenu(app, 640, 480); // on S1
    EXPECT_EQ(lines(), (std::vector<std::string>{"R 0 0 4 0 0 0 R1", "S 0 4 4 4 0 0 S1 *", "W 0 8 4 8 0 0"}));
    EXPECT_EQ(ids(menu), (std::vector<int>{CommandTogglePress, 0, CommandScopeVoltage, CommandScopeCurrent,
                                           CommandScopePower, 0, CommandProperties, CommandRotateRight,
                                           CommandRotateLeft, CommandMirror, CommandDuplicate, CommandCopy, 0,
                                           CommandDelete}));
}

// Pixel (640, 400) is grid (2, 0), on R1, which is already selected, so the whole selection stays.
TEST_F(Menus, RightClickInAMultiSelectionKeepsItAndOffersNoSingleElementItems) {
    load(threeParts);
    runCommand(app, CommandSelectAll);
    const Menu menu = canvasContextMenu(app, 640, 400); // on R1
    for (const ElementPtr& e : elements())
        EXPECT_TRUE(e->selected);
    EXPECT_EQ(find(menu, CommandProperties), nullptr);
    EXPECT_EQ(find(menu, CommandScopeVoltage), nullptr);
    // The selection holds a wire: its colours are offered, named as the wire's colour choices.
    const MenuItem* colours = submenuTitled(menu, "Wire colour");
    ASSERT_NE(colours, nullptr);
    // Ten colour choices, from CommandWireColour0 to CommandWireColour9.
    ASSERT_EQ(colours->submenu.size(), 10u);
    EXPECT_EQ(colours->submenu.front().id, CommandWireColour0);
    EXPECT_EQ(colours->submenu.back().id, CommandWireColour9);
    EXPECT_FALSE(colours->submenu.front().text.empty());
}

TEST_F(Menus, WireColourOnlyWhenTheSelectionHoldsAWireAndGroundHasNoOscilloscopeItems) {
    // The ground runs from (10, 0) to (10, 1). A click on R1 alone offers no wire colour; (640,
    // 560) is grid (2, 8), on the wire; (800, 410) is grid (10, 0.5), on the ground, which gets
    // selected and has properties but no oscilloscope items.
    load(std::string(threeParts) + "GND 10 0 10 1 0 0 4 \"\"\n");
    EXPECT_EQ(submenuTitled(canvasContextMenu(app, 640, 400), "Wire colour"), nullptr);
    EXPECT_NE(submenuTitled(canvasContextMenu(app, 640, 560), "Wire colour"), nullptr);
    const Menu ground = canvasContextMenu(app, 800, 410);
    ASSERT_TRUE(elements()[3]->selected);
    EXPECT_EQ(find(ground, CommandScopeVoltage), nullptr);
    EXPECT_NE(find(ground, CommandProperties), nullptr);
}

TEST_F(Menus, WireColourTicksTheColourTheSelectedWiresShare) {
    // Two wires of colour 3 and one of colour 5.
    load("W 0 0 4 0 0 0 1 \"\" color=3\nW 0 4 4 4 0 0 2 \"\" color=3\nW 0 8 4 8 0 0 3 \"\" color=5\n");
    // A right click on the middle of a selected wire keeps the selection.
    const auto ticked = [&](std::size_t onWire) {
        const Element& wire = *elements()[onWire];
        const FloatPoint at = gridToPixel(app.view, {float(wire.x1 + wire.x2) / 2, float(wire.y1)});
        const Menu menu = canvasContextMenu(app, int(at.x), int(at.y));
        const MenuItem* colours = submenuTitled(menu, "Wire colour");
        std::vector<int> on;
        if (colours)
            for (const MenuItem& colour : colours->submenu)
                if (colour.checked) on.push_back(colour.id - CommandWireColour0);
        return on;
    };
    const struct {
        std::vector<std::size_t> selected;
        std::vector<int> ticked;
    } cases[] = {{{0}, {3}}, {{0, 1}, {3}}, {{2}, {5}}, {{0, 2}, {}}};
    for (const auto& c : cases) {
        for (const ElementPtr& e : elements())
            e->selected = false;
        for (const std::size_t i : c.selected)
            elements()[i]->selected = true;
        EXPECT_EQ(ticked(c.selected.front()), c.ticked)
            << c.selected.size() << " wires from " << c.selected.front();
    }
}

// Pixel (1200, 200) is grid (30, −10), where nothing lies: canvas commands only, Paste disabled
// with an empty clipboard, and R1's selection untouched.
TEST_F(Menus, RightClickOnEmptyCanvasOffersCanvasCommands) {
    load(threeParts);
    elements()[0]->selected = true;
    const Menu menu = canvasContextMenu(app, 1200, 200);
    EXPECT_EQ(ids(menu), (std::vector<int>{CommandPaste, CommandSelectAll, 0, CommandFitView, CommandReset}));
    EXPECT_TRUE(menu[0].disabled);
    EXPECT_TRUE(elements()[0]->selected);
    EXPECT_EQ(menu[4].text, "Reset simulation\tCtrl+R");
}

// Only the selection tool opens a menu on a right click; with another tool the click returns to
// the selection tool and opens nothing.
TEST_F(Menus, RightClickOpensTheMenuWhereTheButtonWentUpOnlyWithTheSelectionTool) {
    load(threeParts);
    windowButtonDown(app, MouseButton::Right, 640, 480);
    windowButtonUp(app, MouseButton::Right, 640, 480);
    ASSERT_EQ(platform.menus.size(), 1u);
    app.editor.currentTool = KindResistor;
    windowButtonDown(app, MouseButton::Right, 640, 480);
    windowButtonUp(app, MouseButton::Right, 640, 480);
    EXPECT_EQ(platform.menus.size(), 1u);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
}

// Export CSV, the fourth item, is enabled only once waveforms have been computed; the last item
// returns to the schematic, translated with its Esc shortcut.
TEST_F(Menus, WaveformsMenuOffersCsvOnlyOnceComputed) {
    const Menu before = waveformsContextMenu(app);
    EXPECT_EQ(ids(before), (std::vector<int>{CommandRecalculate, CommandFullRange, 0, CommandExportCsv,
                                             CommandExportWaveformsImage, CommandSettings, 0, CommandSchematic}));
    EXPECT_TRUE(before[3].disabled);
    app.waves.waveformsValid = true;
    EXPECT_FALSE(waveformsContextMenu(app)[3].disabled);
    test::LanguageScope slovak(Slovak);
    EXPECT_EQ(waveformsContextMenu(app).back().text, "← Späť na schému\tEsc");
}

} // namespace
} // namespace kestrovale
