/*
 * Builds the texts of the help and About boxes and shows them in the platform's information box.
 * Each text is written as a list of English–Slovak pairs. joinLines hands each pair to pick and
 * joins the chosen lines with line breaks. A pair of empty strings becomes a blank line between
 * sections. Whether the theme wording names Windows is fixed when the program is compiled.
 */
#include "app/surfaces/help.h"

#include "app/app_state.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <initializer_list>

namespace kestrovale {

namespace {

#ifdef _WIN32
// Chosen by the compiler's target, so a build for Windows always names Windows in the theme texts.
constexpr bool systemIsWindows = true;
#else
constexpr bool systemIsWindows = false;
#endif

// One line in both interface languages, given to pick as its English and Slovak wording.
struct Line {
    const char* english;
    const char* slovak;
};

// The line break goes before every line but the first, so the text neither starts nor ends with
// one. For example, {A, "", B} gives "A\n\nB". A leading empty pair vanishes, because the text is
// still empty when the next line comes.
std::string joinLines(std::initializer_list<Line> lines) {
    std::string text;
    for (const Line& line : lines) {
        if (!text.empty()) text += '\n';
        text += pick(line.english, line.slovak);
    }
    return text;
}

} // namespace

// Used as the title of the first choice in the View menu's colour theme submenu.
const char* sameAsSystemText() {
    return systemIsWindows ? pick("Same as Windows", "Podľa systému Windows")
                           : pick("Same as system", "Podľa systému");
}

std::string helpCaption() {
    return pick("Kestrovale – controls", "Kestrovale – ovládanie");
}

// Sections are separated by empty pairs. The keys listed here are only text, so they must be
// changed by hand when a shortcut changes. The same shortcuts also appear after the tab in the
// menu labels.
std::string helpText() {
    return joinLines({
        {"PLACING COMPONENTS", "UMIESTNENIE SÚČIASTOK"},
        {"• Pick a component in the left panel and click (or drag) on the canvas. One is placed; pick it "
         "again for "
         "another.",
         "• Vyberte súčiastku v ľavom paneli a kliknite (alebo ťahajte) v ploche. Vloží sa jedna, ďalšiu "
         "vyberiete "
         "znova."},
        {"• Wire: press W, then drag from point to point – a corner is added automatically.",
         "• Vodič: kláves W, potom ťahajte z bodu do bodu – vytvorí sa aj zalomenie."},
        {"• You can also drag a wire straight from any component terminal.",
         "• Vodič môžete ťahať aj priamo zo svorky ľubovoľnej súčiastky."},
        {"• A terminal placed on a wire is connected to it automatically.",
         "• Svorka položená na vodič sa s ním automaticky spojí."},
        {"", ""},
        {"MODES", "REŽIMY"},
        {"• Basic – measuring electric circuits (sources, R, C, L, switches, diodes, meters).",
         "• Basic – meranie elektrických obvodov (zdroje, R, C, L, spínače, diódy, meracie prístroje)."},
        {"• Extended – everything, including transistors, op-amp, 555 timer and digital logic.",
         "• Extended – všetko, vrátane tranzistorov, OZ, časovača 555 a číslicovej logiky."},
        {"• Switch modes above the component list or in Settings (Ctrl+,).",
         "• Režim prepnete nad zoznamom súčiastok alebo v Nastaveniach (Ctrl+,)."},
        {"", ""},
        {"EDITING", "ÚPRAVY"},
        {"• Click = select, Ctrl+click = add to selection, drag on empty canvas = box selection.",
         "• Klik = výber, Ctrl+klik = pridať do výberu, ťahanie v prázdnej ploche = výber obdĺžnikom."},
        {"• Dragging selected items moves them (connected wires stretch).",
         "• Ťahanie vybraných prvkov ich presúva (pripojené vodiče sa naťahujú)."},
        {"• The squares at the ends of a selected component change its length and direction.",
         "• Štvorčeky na koncoch vybranej súčiastky menia jej dĺžku a smer."},
        {"• Enter values with prefixes: 4.7k, 4k7, 100n, 2.2M, 10u, 1m.",
         "• Hodnoty zadávajte s predponami: 4.7k, 4k7, 100n, 2,2M, 10u, 1m."},
        {"", ""},
        {"SIMULATION", "SIMULÁCIA"},
        {"• Click switches, push buttons and logic inputs to toggle them; turn a potentiometer with the "
         "mouse wheel.",
         "• Spínače, tlačidlá a logické vstupy prepnete kliknutím, potenciometer kolieskom myši."},
        {"• Hover over a component to see its voltage, current and power.",
         "• Prejdením myšou nad súčiastkou zobrazíte napätie, prúd a výkon."},
        {"• Right-click a component → add a trace to the oscilloscope.",
         "• Pravé tlačidlo na súčiastke → pridanie priebehu do osciloskopu."},
        {"• Wire colour: green = positive voltage, red = negative, grey = 0 V. Yellow dots = current flow.",
         "• Farba vodičov: zelená = kladné napätie, červená = záporné, sivá = 0 V. Žlté bodky = tok prúdu."},
        {"", ""},
        {"KEYS", "KLÁVESY"},
        {"R / Shift+R rotate right / left · F mirror / reverse polarity · Del delete · Arrows move",
         "R / Shift+R otočiť doprava / doľava · F zrkadliť / prehodiť polaritu · Del zmazať · Šípky posun"},
        {"Ctrl+Z / Ctrl+Y undo / redo · Ctrl+C / X / V / D copy / cut / paste / duplicate",
         "Ctrl+Z / Ctrl+Y späť / znova · Ctrl+C / X / V / D kopírovať / vystrihnúť / vložiť / duplikovať"},
        {"Space run / pause · . single step · Ctrl+R reset",
         "Medzerník spustiť / pozastaviť · . jeden krok · Ctrl+R reset"},
        {"Home fit view · wheel zoom · right / middle button drag to pan",
         "Home prispôsobiť · koliesko zoom · pravé / stredné tlačidlo ťahaním posun plochy"},
        {"Ctrl+N / O / S new / open / save · Ctrl+E export PNG · Ctrl+T waveforms · Ctrl+, settings · Esc "
         "cancel",
         "Ctrl+N / O / S nový / otvoriť / uložiť · Ctrl+E export PNG · Ctrl+T priebehy · Ctrl+, nastavenia · "
         "Esc "
         "zrušiť"},
    });
}

std::string aboutCaption() {
    return pick("About", "O programe");
}

// The version line joins string literals with KESTROVALE_VERSION, so that macro must expand to a
// string literal when compiling.
std::string aboutText() {
    // Chosen before joinLines because the initializer list holds Line values. The two variants
    // differ only in naming Windows.
    const Line themeLine =
        systemIsWindows ? Line{"• Basic / Extended modes, Slovak and English, theme follows Windows",
                               "• Režimy Basic / Extended, slovenčina a angličtina, téma podľa Windows"}
                        : Line{"• Basic / Extended modes, Slovak and English, theme follows the system",
                               "• Režimy Basic / Extended, slovenčina a angličtina, téma podľa systému"};
    // Blank pairs split the text into name and version, description, method list and file format.
    return joinLines({
        {"Kestrovale " KESTROVALE_VERSION, "Kestrovale " KESTROVALE_VERSION},
        {"", ""},
        {"Electric and electronic circuit simulator for teaching.",
         "Simulátor elektrických a elektronických obvodov pre výučbu."},
        {"", ""},
        {"• Modified nodal analysis (MNA)", "• Modifikovaná uzlová analýza (MNA)"},
        {"• Newton-Raphson for non-linear parts (diodes, transistors, op-amps)",
         "• Newton-Raphson pre nelineárne prvky (diódy, tranzistory, OZ)"},
        {"• Trapezoidal integration for capacitors, inductors and transformers",
         "• Lichobežníková integrácia pre kondenzátory, cievky a transformátory"},
        {"• Digital logic, 555 timer, oscilloscope", "• Číslicová logika, časovač 555, osciloskop"},
        themeLine,
        {"", ""},
        {"File format: .kesv (text, UTF-8)", "Formát súborov: .kesv (textový, UTF-8)"},
    });
}

// Caption and text are built again on every call, not kept.
void showHelp(App& app) {
    app.platform->showInformation(helpCaption(), helpText());
}

void showAbout(App& app) {
    app.platform->showInformation(aboutCaption(), aboutText());
}

} // namespace kestrovale
