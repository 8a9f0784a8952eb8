/*
 * Builds the menu bar's menus and the pop-up menus of the canvas, the Waveforms view, the
 * frequency response view and the oscilloscope, as trees of MenuItem values. Labels, ticks and
 * disabled flags are read from the App each time a menu is built, so every showing reflects the
 * current state and language. The platform's showMenu returns the chosen command number. The show
 * functions treat 0 as no choice and hand any other number to runCommand, except Paste on the
 * canvas, which goes to the clicked point.
 */
#include "app/surfaces/menus.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/files/examples.h"
#include "app/files/recent_files.h"
#include "app/surfaces/help.h"
#include "app/views/response_window.h"
#include "editor/selection.h"
#include "model/si_number.h"
#include "model/translation.h"

#include <algorithm>

namespace kestrovale {

namespace {

// The fields are filled in this order: id, translated title, ticked, disabled, child items. An
// empty child list makes it a plain command.
MenuItem item(int id, const char* english, const char* slovak, bool checked = false, bool disabled = false) {
    return {id, pick(english, slovak), checked, disabled, {}};
}

// A value-initialised item, with id 0, no title and no children, marks a separator.
MenuItem separator() {
    return {};
}

// A submenu has id 0 and is disabled when it has no items, for example Recent files before any
// file is remembered.
MenuItem submenu(std::string title, Menu items) {
    const bool empty = items.empty();
    return {0, std::move(title), false, empty, std::move(items)};
}

// Scans every element, so the cost grows with the circuit's size.
bool anySelected(const App& app) {
    return std::ranges::any_of(app.sim.circuit.elements, [](const ElementPtr& e) { return e->selected; });
}

// The file names of the recent files; the full path would make the menu as wide as the screen.
Menu recentFilesMenu(const App& app) {
    // Ids are CommandRecent0 plus the index into app.recentFiles, so a chosen id points at the
    // right entry only while that list keeps its order.
    Menu items;
    for (std::size_t i = 0; i < app.recentFiles.size(); ++i)
        items.push_back({CommandRecent0 + int(i), recentFileLabel(app.recentFiles[i]), false, false, {}});
    return items;
}

Menu examplesMenu(App& app) {
    // findExamples runs each time the File menu is built. Ids are CommandExample0 plus the index
    // in its returned order, and the label is the example's title.
    Menu items;
    const std::vector<ExampleCircuit> examples = findExamples(app);
    for (std::size_t i = 0; i < examples.size(); ++i)
        items.push_back({CommandExample0 + int(i), examples[i].title, false, false, {}});
    return items;
}

Menu fileMenu(App& app) {
    // The two CSV exports are disabled until their results are valid. The Recent files and
    // Examples submenus are disabled when they are empty.
    return {item(CommandNew, "New circuit\tCtrl+N", "Nový obvod\tCtrl+N"),
            item(CommandOpen, "Open…\tCtrl+O", "Otvoriť…\tCtrl+O"),
            submenu(pick("Recent files", "Nedávne súbory"), recentFilesMenu(app)),
            submenu(pick("Examples", "Príklady"), examplesMenu(app)),
            separator(),
            item(CommandSave, "Save\tCtrl+S", "Uložiť\tCtrl+S"),
            item(CommandSaveAs, "Save as…\tCtrl+Shift+S", "Uložiť ako…\tCtrl+Shift+S"),
            separator(),
            item(CommandExportPng, "Export PNG image…\tCtrl+E", "Exportovať obrázok PNG…\tCtrl+E"),
            item(CommandExportSvg, "Export as SVG…", "Exportovať ako SVG…"),
            item(CommandExportPdf, "Export as PDF…", "Exportovať ako PDF…"),
            item(CommandExportSpice, "Export SPICE netlist…", "Exportovať netlist SPICE…"),
            item(CommandExportCsv, "Export waveforms to CSV…", "Exportovať priebehy do CSV…", false,
                 !app.waves.waveformsValid),
            item(CommandExportResponseCsv, "Export frequency response to CSV…",
                 "Exportovať frekvenčnú charakteristiku do CSV…", false, !app.response.valid),
            separator(),
            item(CommandSettings, "Settings…\tCtrl+,", "Nastavenia…\tCtrl+,"),
            separator(),
            item(CommandExit, "Exit\tAlt+F4", "Koniec\tAlt+F4")};
}

// Shared by the Edit menu and the selection pop-up, so both show the same labels and keys.
MenuItem rotateRight() {
    return item(CommandRotateRight, "↻  Rotate right\tR", "↻  Otočiť doprava\tR");
}
MenuItem rotateLeft() {
    return item(CommandRotateLeft, "↺  Rotate left\tShift+R", "↺  Otočiť doľava\tShift+R");
}
MenuItem mirror() {
    return item(CommandMirror, "Mirror / reverse polarity\tF", "Zrkadliť / obrátiť polaritu\tF");
}
// The flag defaults to enabled for the pop-up, which is built only after a right click has
// selected something.
MenuItem duplicate(bool disabled = false) {
    return item(CommandDuplicate, "Duplicate\tCtrl+D", "Duplikovať\tCtrl+D", false, disabled);
}
MenuItem copy(bool disabled = false) {
    return item(CommandCopy, "Copy\tCtrl+C", "Kopírovať\tCtrl+C", false, disabled);
}
MenuItem deleteItem(bool disabled = false) {
    return item(CommandDelete, "Delete\tDel", "Zmazať\tDel", false, disabled);
}
// Paste depends on canPaste, not on the selection, so it stays enabled with nothing selected.
MenuItem paste(App& app) {
    return item(CommandPaste, "Paste\tCtrl+V", "Vložiť\tCtrl+V", false, !canPaste(app));
}
MenuItem selectAllItem() {
    return item(CommandSelectAll, "Select all\tCtrl+A", "Vybrať všetko\tCtrl+A");
}
MenuItem fitView() {
    return item(CommandFitView, "Fit view\tHome", "Prispôsobiť zobrazenie\tHome");
}

Menu editMenu(App& app) {
    const History& history = app.editor.history;
    // Undo and Redo are disabled when their stacks are empty, and Cut, Copy, Duplicate and Delete
    // when nothing is selected. Select all, rotate and mirror are always enabled.
    const bool none = !anySelected(app);
    return {item(CommandUndo, "Undo\tCtrl+Z", "Späť\tCtrl+Z", false, history.undoStack.empty()),
            item(CommandRedo, "Redo\tCtrl+Y", "Znova\tCtrl+Y", false, history.redoStack.empty()),
            separator(),
            item(CommandCut, "Cut\tCtrl+X", "Vystrihnúť\tCtrl+X", false, none),
            copy(none),
            paste(app),
            duplicate(none),
            deleteItem(none),
            separator(),
            selectAllItem(),
            separator(),
            rotateRight(),
            rotateLeft(),
            mirror()};
}

Menu viewMenu(const App& app) {
    // Each tick mirrors a setting. The theme is 0 system, 1 dark, 2 light, and wire colours are 0
    // by voltage, 1 by node, 2 single colour. ANSI is ticked when iecSymbols is false. The
    // language submenu is titled in both languages and not translated.
    const Settings& s = app.settings;
    return {fitView(),
            item(CommandZoomIn, "Zoom in\t+", "Priblížiť\t+"),
            item(CommandZoomOut, "Zoom out\t−", "Oddialiť\t−"),
            separator(),
            item(CommandScopeStrip, "Oscilloscope", "Osciloskop", app.scopeVisible),
            item(CommandShowValues, "Values and designators", "Hodnoty a označenia", s.showValues),
            item(CommandCurrentDots, "Current flow animation", "Animácia prúdu", s.currentDots),
            item(CommandMeterPanel, "Meter readings panel", "Údaje meracích prístrojov", s.meterPanel),
            separator(),
            item(CommandAnsiSymbols, "ANSI symbols (USA)", "Značky ANSI (USA)", !s.iecSymbols),
            separator(),
            submenu(pick("Colour theme", "Farebná téma"),
                    {{CommandThemeSystem, sameAsSystemText(), s.theme == 0, false, {}},
                     item(CommandThemeDark, "Dark", "Tmavá", s.theme == 1),
                     item(CommandThemeLight, "Light", "Svetlá", s.theme == 2)}),
            submenu(pick("Mode", "Režim"),
                    {item(CommandModeBasic, "Basic – measuring electric circuits",
                          "Basic – meranie elektrických obvodov", s.mode == ModeBasic),
                     item(CommandModeExtended, "Extended – also transistors, ICs and logic",
                          "Extended – aj tranzistory, IO a logika", s.mode != ModeBasic)}),
            submenu("Jazyk / Language", {{CommandSlovak, "Slovenčina", currentLanguage == Slovak, false, {}},
                                         {CommandEnglish, "English", currentLanguage == English, false, {}}}),
            submenu(pick("Wire colours", "Farby vodičov"),
                    {item(CommandWiresByVoltage, "By voltage", "Podľa napätia", s.wireColours == 0),
                     item(CommandWiresByNode, "By node (each node a different colour)",
                          "Podľa uzlov (každý uzol iná farba)", s.wireColours == 1),
                     item(CommandWiresSingleColour, "Single colour", "Jednotná farba", s.wireColours == 2)}),
            separator(),
            item(CommandSettings, "Settings…\tCtrl+,", "Nastavenia…\tCtrl+,")};
}

Menu simulationMenu(const App& app) {
    // Run and Pause are the same command, CommandRun, with a label that follows simRunning. Ideal
    // and Real are ticked from one flag, so exactly one of them is ticked.
    const bool real = app.settings.realMeasurement;
    return {
        app.simRunning ? item(CommandRun, "Pause\tSpace", "Pozastaviť\tMedzerník")
                       : item(CommandRun, "Run\tSpace", "Spustiť\tMedzerník"),
        item(CommandSingleStep, "Single step\t.", "Jeden krok\t."),
        item(CommandReset, "Reset (time = 0)\tCtrl+R", "Reset (čas = 0)\tCtrl+R"),
        separator(),
        item(CommandWaveforms, "Waveforms\tCtrl+T", "Priebehy\tCtrl+T", app.waveformsOpen),
        item(CommandFrequencyResponse, "Frequency response", "Frekvenčná charakteristika", app.responseOpen),
        separator(),
        item(CommandIdealMeasurement, "Ideal measurement (instruments do not affect the circuit)",
             "Ideálne meranie (prístroje neovplyvňujú obvod)", !real),
        item(CommandRealMeasurement, "Real measurement (internal resistance of meters and battery)",
             "Reálne meranie (vnútorný odpor prístrojov a batérie)", real)};
}

Menu helpMenu() {
    // Both items are always enabled and carry no tick.
    return {item(CommandHelp, "Controls and keyboard shortcuts\tF1", "Ovládanie a klávesové skratky\tF1"),
            item(CommandAbout, "About Kestrovale", "O programe Kestrovale")};
}

// The colour the selected wires share, as an index of the choices; -1 when they differ.
int sharedWireColour(const ElementList& elements) {
    // -2 means no selected wire seen yet. It is returned unchanged when no wire is selected, and
    // it never matches an index. For example, colours 3 and 3 give 3, while 3 and 5 give -1 at the
    // second wire.
    int shared = -2;
    for (const ElementPtr& e : elements) {
        if (!e->selected || e->kind != KindWire) continue;
        // The colour index is the first property's value, converted to int by truncation.
        const int colour = int(e->props.at(0).value);
        if (shared != -2 && shared != colour) return -1;
        shared = colour;
    }
    return shared;
}

// The ten colour choices of a wire, as its colour property names them; the selected wires'
// colour is ticked.
Menu wireColourMenu(const ElementList& elements) {
    Menu items;
    // A fresh wire is made only to read the colour names its first property offers, so the menu
    // follows the wire kind's own list.
    const ElementPtr wire = createElement(KindWire);
    const std::vector<std::string>& choices = wire->props.at(0).choices;
    const int ticked = sharedWireColour(elements);
    // The list is capped at ten items. The ticked index is -1 or -2 when no shared colour exists,
    // so nothing is ticked.
    for (std::size_t j = 0; j < choices.size() && j < 10; ++j)
        items.push_back({CommandWireColour0 + int(j), tr(choices[j]), int(j) == ticked, false, {}});
    return items;
}

// What a right click on an element offers: single-element commands only when it alone is selected.
Menu selectionMenu(const App& app) {
    // The caller has already selected the clicked element. singleSelectedElement therefore finds
    // it only when it is the sole selection; with several selected, only the wire colour and the
    // shared items appear.
    Menu menu;
    const ElementList& elements = app.sim.circuit.elements;
    if (const Element* only = singleSelectedElement(elements)) {
        if (only->isClickable()) {
            menu.push_back(item(CommandTogglePress, "Toggle / press", "Prepnúť / stlačiť"));
            menu.push_back(separator());
        }
        // Text labels and grounds get no oscilloscope items.
        if (only->kind != KindText && only->kind != KindGround) {
            menu.push_back(item(CommandScopeVoltage, "Oscilloscope: voltage", "Osciloskop: napätie"));
            menu.push_back(item(CommandScopeCurrent, "Oscilloscope: current", "Osciloskop: prúd"));
            menu.push_back(item(CommandScopePower, "Oscilloscope: power", "Osciloskop: výkon"));
            menu.push_back(separator());
        }
        menu.push_back(item(CommandProperties, "Edit properties", "Upraviť vlastnosti"));
    }
    // The colour submenu appears whenever any selected element is a wire, even alongside other
    // kinds.
    const auto selectedWire = [](const ElementPtr& e) { return e->selected && e->kind == KindWire; };
    if (std::ranges::any_of(elements, selectedWire)) {
        menu.push_back(submenu(pick("Wire colour", "Farba vodiča"), wireColourMenu(elements)));
        menu.push_back(separator());
    }
    // These close every selection menu without disabled checks, since the menu is built only with
    // something selected.
    menu.insert(menu.end(),
                {rotateRight(), rotateLeft(), mirror(), duplicate(), copy(), separator(), deleteItem()});
    return menu;
}

} // namespace

Menu buildMenu(App& app, int menuNumber) {
    // menuNumber is one of the Menu constants; any other number gives an empty menu.
    switch (menuNumber) {
    case MenuFile:
        return fileMenu(app);
    case MenuEdit:
        return editMenu(app);
    case MenuView:
        return viewMenu(app);
    case MenuSimulation:
        return simulationMenu(app);
    case MenuHelp:
        return helpMenu();
    default:
        return {};
    }
}

void showMenuAt(App& app, const Menu& menu, float x, float y) {
    // The menu's position is given in whole pixels, truncated from the float coordinates.
    const int chosen = app.platform->showMenu(menu, int(x), int(y));
    app.toolbar.openMenu = 0; // the menu is gone, and with it the pressed look of its button
    if (chosen != 0) runCommand(app, chosen);
    // Redraws whether or not anything was chosen, so the toolbar button loses its pressed look.
    requestRedraw(app);
}

Menu canvasContextMenu(App& app, int x, int y) {
    ElementList& elements = app.sim.circuit.elements;
    // The window pixel is turned into grid coordinates before the element under it is looked for.
    Element* e = elementAtPoint(app, pixelToGrid(app.view, float(x), float(y)));
    // An unselected element becomes the only selection, so the menu's commands act on what was
    // clicked. Right-clicking an element that is already selected keeps a multiple selection.
    if (e && !e->selected) selectOnly(elements, *e);
    if (e) return selectionMenu(app);
    // Empty canvas offers Paste, Select all, Fit view and Reset; the selection is left as it was.
    return {paste(app), selectAllItem(), separator(), fitView(),
            item(CommandReset, "Reset simulation\tCtrl+R", "Reset simulácie\tCtrl+R")};
}

void showCanvasContextMenu(App& app, int x, int y) {
    const Menu menu = canvasContextMenu(app, x, y);
    const int chosen = app.platform->showMenu(menu, x, y);
    // The pop-up takes the pointer off the canvas, so Paste goes where the click was.
    if (chosen == CommandPaste)
        pasteAt(app, snapToGrid(pixelToGrid(app.view, float(x), float(y))));
    else if (chosen != 0)
        runCommand(app, chosen);
    // Redrawn even with no choice, because the right click may already have changed the selection.
    requestRedraw(app);
}

Menu waveformsContextMenu(const App& app) {
    // Both exports are disabled until waveforms are valid; Recalculate and the Settings shortcut
    // stay enabled.
    const bool computed = app.waves.waveformsValid;
    return {item(CommandRecalculate, "▶  Recalculate\tF5", "▶  Vypočítať znova\tF5"),
            item(CommandFullRange, "Full range\tHome", "Celý rozsah\tHome"),
            separator(),
            item(CommandExportCsv, "Save waveforms to CSV…", "Uložiť priebehy do CSV…", false, !computed),
            item(CommandExportWaveformsImage, "Export image…", "Exportovať obrázok…", false, !computed),
            item(CommandSettings, "Time and step… (Settings)", "Čas a krok výpočtu… (Nastavenia)"),
            separator(),
            item(CommandSchematic, "← Back to schematic\tEsc", "← Späť na schému\tEsc")};
}

void showWaveformsContextMenu(App& app, int x, int y) {
    showMenuAt(app, waveformsContextMenu(app), float(x), float(y));
}

// Every source that may drive the sweep, the one driving it checked.
Menu responseInputMenu(const App& app) {
    Menu items;
    // The candidates come from responseInputs. The tick compares element pointers with the one
    // responseInput finds for the sweep's inputId, so a stale id ticks nothing.
    const std::vector<const Element*> inputs = responseInputs(app.sim);
    const Element* driving = responseInput(app.sim, app.responseSweep.inputId);
    // Capped at the span of command ids from CommandResponseInput0 to CommandResponseInputLast. If
    // that span held 8 ids and 10 sources qualified, only the first 8 would be listed.
    const int count = std::min<int>(int(inputs.size()), CommandResponseInputLast - CommandResponseInput0 + 1);
    for (int i = 0; i < count; ++i)
        items.push_back({CommandResponseInput0 + i,
                         inputs[std::size_t(i)]->displayName(),
                         inputs[std::size_t(i)] == driving,
                         false,
                         {}});
    return items;
}

Menu responseRangeMenu(const App& app) {
    Menu items;
    const ResponseSweep& sweep = app.responseSweep;
    // One item per preset in responseRanges. An item is ticked only when both ends equal the
    // sweep's exactly, so a range typed in Settings leaves none ticked.
    for (std::size_t i = 0; i < std::size(responseRanges); ++i) {
        const SweepRange& range = responseRanges[i];
        items.push_back({CommandResponseRange0 + int(i),
                         formatQuantity(range.from, "Hz", 3) + " … " + formatQuantity(range.to, "Hz", 3),
                         range.from == sweep.from && range.to == sweep.to,
                         false,
                         {}});
    }
    items.push_back(separator());
    // Any range that is not a preset is reached through Settings.
    items.push_back(
        item(CommandSettings, "Other range and density… (Settings)", "Iný rozsah a hustota… (Nastavenia)"));
    return items;
}

Menu responseContextMenu(const App& app) {
    // Both exports wait for a valid response; the input and range submenus are disabled only when
    // they are empty.
    const bool computed = app.response.valid;
    return {item(CommandResponseRecalculate, "▶  Recalculate\tF5", "▶  Vypočítať znova\tF5"),
            item(CommandResponseWholeSweep, "Full range\tHome", "Celý rozsah\tHome"),
            separator(),
            submenu(pick("Input source", "Vstupný zdroj"), responseInputMenu(app)),
            submenu(pick("Range", "Rozsah"), responseRangeMenu(app)),
            separator(),
            item(CommandExportResponseCsv, "Save frequency response to CSV…",
                 "Uložiť frekvenčnú charakteristiku do CSV…", false, !computed),
            item(CommandExportResponseImage, "Export image…", "Exportovať obrázok…", false, !computed),
            separator(),
            item(CommandSchematic, "← Back to schematic\tEsc", "← Späť na schému\tEsc")};
}

void showResponseContextMenu(App& app, int x, int y) {
    showMenuAt(app, responseContextMenu(app), float(x), float(y));
}

Menu scopeContextMenu() {
    // Hiding uses CommandScopeStrip, the same command as the View menu's Oscilloscope item.
    return {item(CommandExportScopeImage, "Export image…", "Exportovať obrázok…"), separator(),
            item(CommandScopeStrip, "Hide oscilloscope", "Skryť osciloskop")};
}

void showScopeContextMenu(App& app, int x, int y) {
    showMenuAt(app, scopeContextMenu(), float(x), float(y));
}

} // namespace kestrovale
