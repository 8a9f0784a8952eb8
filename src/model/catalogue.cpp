/*
 * Holds the fixed component table in Slovak and an English view of it, which is built once by
 * passing each name and description through tr() and mapping designator prefixes. componentInfo()
 * picks the view from the current language, while tag lookup and the palette listing always read
 * the Slovak table, so tags and category keys never depend on the language. DesignatorCounter
 * keeps, per prefix, the highest number seen among labels. The first assign() for a prefix scans
 * the circuit once, later ones only increment, and count() raises the stored maxima for elements
 * added with their own labels.
 */
#include "model/catalogue.h"

#include "model/circuit.h"
#include "model/element.h"
#include "model/translation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace kestrovale {

namespace {

// Category keys: paletteListing compares them with each row's category by content, not by pointer.
constexpr const char* basics = "Základné";
constexpr const char* sources = "Zdroje";
constexpr const char* passive = "Pasívne súčiastky";
constexpr const char* switches = "Spínače a ochrany";
constexpr const char* semiconductors = "Polovodiče";
constexpr const char* integrated = "Integrované obvody";
constexpr const char* digital = "Číslicová logika";
constexpr const char* measurement = "Meranie a popis";

// Rows are in kind order, so each row's index equals its kind field; componentInfo() and the
// English view index by kind and rely on this. A resistor row, for example, is two-point with a
// default span of 4 along x.
const std::array<ComponentInfo, kindCount> slovakCatalogue = {{
    {0, "W", "Vodič", basics, true, 0, 0, "", "Spojenie s nulovým odporom. Ťahaním nakreslite vodič."},
    {1, "GND", "Uzemnenie", basics, true, 0, 1, "", "Referenčný uzol 0 V."},
    {2, "VCC", "Napájací bod", sources, true, 0, -1, "", "Zdroj napätia voči zemi (napr. +5 V)."},
    {3, "R", "Rezistor", passive, true, 4, 0, "R", "Lineárny odpor, U = R·I."},
    {4, "POT", "Potenciometer", passive, false, 0, 0, "P",
     "Premenlivý odpor s bežcom. Koliesko myši mení polohu."},
    {5, "C", "Kondenzátor", passive, true, 4, 0, "C", "i = C·du/dt"},
    {6, "L", "Cievka", passive, true, 4, 0, "L", "u = L·di/dt"},
    {7, "TR", "Transformátor", passive, false, 0, 0, "T", "Dve magneticky viazané cievky."},
    {8, "LAMP", "Žiarovka", passive, true, 4, 0, "Z", "Svieti podľa príkonu."},
    {9, "V", "Jednosmerný zdroj", sources, true, 0, -4, "U",
     "Zdroj stáleho jednosmerného napätia (napr. laboratórny zdroj)."},
    {10, "BAT", "Batéria", sources, true, 0, -4, "B", "Batéria / článok so stálym napätím."},
    {11, "AC", "Striedavý zdroj", sources, true, 0, -4, "G", "Generátor sínus/obdĺžnik/trojuholník/píla."},
    {12, "SQ", "Generátor obdĺžnika", sources, true, 0, -4, "G", "Pravouhlé impulzy 0 – 5 V."},
    {13, "I", "Prúdový zdroj", sources, true, 0, -4, "I", "Zdroj stáleho prúdu."},
    {14, "S", "Spínač", switches, true, 4, 0, "S", "Kliknutím zapnete / vypnete."},
    {15, "PB", "Tlačidlo", switches, true, 4, 0, "TL", "Zopnuté len kým držíte myš."},
    {16, "SPDT", "Prepínač", switches, false, 0, 0, "S", "Prepína spoločný kontakt medzi A a B."},
    {17, "F", "Poistka", switches, true, 4, 0, "F", "Pri nadprúde sa pretaví. Kliknutím vymeníte."},
    {18, "D", "Dióda", semiconductors, true, 4, 0, "D", "Shockleyho model PN prechodu."},
    {19, "LED", "LED dióda", semiconductors, true, 0, 4, "D", "Svieti podľa prúdu. Pri nadprúde zhorí."},
    {20, "ZD", "Zenerova dióda", semiconductors, true, 0, -4, "D", "Stabilizácia napätia v závernom smere."},
    {21, "NPN", "Tranzistor NPN", semiconductors, false, 0, 0, "T", "Bipolárny tranzistor (Ebers-Moll)."},
    {22, "PNP", "Tranzistor PNP", semiconductors, false, 0, 0, "T", "Bipolárny tranzistor (Ebers-Moll)."},
    {23, "NMOS", "N-MOSFET", semiconductors, false, 0, 0, "Q", "Unipolárny tranzistor s kanálom N."},
    {24, "PMOS", "P-MOSFET", semiconductors, false, 0, 0, "Q", "Unipolárny tranzistor s kanálom P."},
    {25, "OA", "Operačný zosilňovač", integrated, false, 0, 0, "OZ", "Ideálny OZ so saturáciou výstupu."},
    {26, "555", "Časovač 555", integrated, false, 0, 0, "IO", "Klasický časovač – astabilný/monostabilný."},
    {27, "LIN", "Logický vstup", digital, true, -3, 0, "", "Kliknutím prepnete 0 / 1."},
    {28, "LOUT", "Logický výstup", digital, true, 3, 0, "", "Zobrazuje logickú úroveň."},
    {29, "CLK", "Hodiny", digital, true, -3, 0, "", "Periodický hodinový signál."},
    {30, "AND", "Hradlo AND", digital, false, 0, 0, "", "Logický súčin."},
    {31, "OR", "Hradlo OR", digital, false, 0, 0, "", "Logický súčet."},
    {32, "NOT", "Invertor NOT", digital, false, 0, 0, "", "Negácia."},
    {33, "NAND", "Hradlo NAND", digital, false, 0, 0, "", "Negovaný logický súčin."},
    {34, "NOR", "Hradlo NOR", digital, false, 0, 0, "", "Negovaný logický súčet."},
    {35, "XOR", "Hradlo XOR", digital, false, 0, 0, "", "Exkluzívny súčet."},
    {36, "DFF", "Klopný obvod D", digital, false, 0, 0, "KO", "Preklápa sa nábežnou hranou hodín."},
    {37, "JKFF", "Klopný obvod JK", digital, false, 0, 0, "KO", "J=K=1 → preklopenie."},
    {38, "VM", "Voltmeter", measurement, true, 0, 4, "V", "Meria napätie (DC / RMS / priemer)."},
    {39, "AM", "Ampérmeter", measurement, true, 4, 0, "A", "Meria prúd (DC / RMS / priemer)."},
    {40, "PROBE", "Sonda napätia", measurement, true, 0, -2, "", "Zobrazí napätie bodu voči zemi."},
    {41, "TEXT", "Text / popis", measurement, false, 0, 0, "", "Textová poznámka v schéme."},
}};

// Designator prefixes that differ between the languages.
constexpr std::array<std::pair<const char*, const char*>, 5> englishPrefixes = {{
    {"TL", "PB"}, {"OZ", "OA"}, {"IO", "IC"}, {"KO", "FF"}, {"Z", "LP"}}};

// Linear scan of the pairs. A prefix without an entry comes back unchanged, so "R" stays "R" while
// "TL" becomes "PB".
const char* englishPrefix(const char* slovak) {
    for (const auto& [sk, en] : englishPrefixes)
        if (std::strcmp(sk, slovak) == 0) return en;
    return slovak;
}

// Built on first use while the language is English and kept for the life of the process.
const std::array<ComponentInfo, kindCount>& englishCatalogue() {
    // A function-local static, filled by the lambda on the first call only. It is never rebuilt,
    // so it keeps the translations tr() gave at that moment.
    static const std::array<ComponentInfo, kindCount> view = [] {
        std::array<ComponentInfo, kindCount> rows = slovakCatalogue;
        for (ComponentInfo& row : rows) {
            row.name = tr(row.name);
            row.description = tr(row.description);
            row.designatorPrefix = englishPrefix(row.designatorPrefix);
        }
        return rows;
    }();
    return view;
}

// Empty text passes, but designatorNumber never hands it an empty tail.
bool hasDigitsOnly(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The number a designator carries after `prefix`, or nothing when it is not the prefix followed
// by digits. Absurdly long digit tails saturate instead of overflowing.
std::optional<long long> designatorNumber(std::string_view label, std::string_view prefix) {
    // The label must be strictly longer than the prefix, so a bare "R" yields nothing. With prefix
    // "P", a label "PB3" leaves the tail "B3" and is rejected, so a longer prefix sharing the
    // letter is not counted.
    if (label.size() <= prefix.size() || label.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view tail = label.substr(prefix.size());
    if (!hasDigitsOnly(tail)) return std::nullopt;
    long long n = 0;
    for (char c : tail)
        n = n > 100000000000LL ? n : n * 10 + (c - '0');
    return n;
}

} // namespace

const ComponentInfo& componentInfo(ComponentKind kind) {
    return currentLanguage == English ? englishCatalogue()[kind] : slovakCatalogue[kind];
}

ComponentKind kindFromTag(std::string_view tag) {
    // The first matching row wins. Tags are the same in both views because only names,
    // descriptions and prefixes are translated.
    for (const ComponentInfo& row : slovakCatalogue)
        if (tag == row.tag) return row.kind;
    return NoKind;
}

bool isBasicKind(ComponentKind kind) {
    // Leaves out kind 12 (square generator) and kinds 20 through 37 (Zener diode to JK flip-flop);
    // negative kinds are false.
    return (kind >= 0 && kind <= 11) || (kind >= 13 && kind <= 19) || (kind >= 38 && kind <= 41);
}

const std::vector<const char*>& categoryKeys() {
    static const std::vector<const char*> keys = {basics,     sources,    passive, switches,
                                                   semiconductors, integrated, digital, measurement};
    return keys;
}

// Categories form the outer loop, so the listing follows categoryKeys() order and kinds within a
// category follow table order. In Basic mode the integrated and digital categories hold no Basic
// kind and are dropped.
std::vector<PaletteCategory> paletteListing(bool basicMode) {
    std::vector<PaletteCategory> listing;
    for (const char* key : categoryKeys()) {
        PaletteCategory category{key, {}};
        for (const ComponentInfo& row : slovakCatalogue)
            if (std::strcmp(row.category, key) == 0 && (!basicMode || isBasicKind(row.kind)))
                category.kinds.push_back(row.kind);
        if (!category.kinds.empty()) listing.push_back(std::move(category));
    }
    return listing;
}

// Only a reference is kept, so the circuit must outlive the counter; highest starts empty.
DesignatorCounter::DesignatorCounter(const Circuit& circuit) : circuit(circuit) {}

void DesignatorCounter::assign(Element& element) {
    // The prefix comes in the current language. After a language switch the English prefix is a
    // different map key and gets its own fresh scan.
    const std::string prefix = componentInfo(element.kind).designatorPrefix;
    if (prefix.empty()) {
        element.label.clear();
        return;
    }
    // try_emplace inserts 0 only for an unseen prefix; only then is the circuit scanned, skipping
    // this element by address. For example, R1, R10 and "Rx" give a highest of 10, so the element
    // becomes R11.
    auto [it, fresh] = highest.try_emplace(prefix, 0);
    if (fresh)
        for (const auto& other : circuit.elements)
            if (other.get() != &element)
                it->second = std::max(it->second, designatorNumber(other->label, prefix).value_or(0));
    // Increments before formatting, so the next assign() with the same prefix gives R12 without
    // scanning. Elements added to the circuit meanwhile are seen only through count().
    element.label = prefix + std::to_string(++it->second);
}

// Only prefixes already in the map are raised; an element whose prefix is not yet cached is picked
// up by the first scan for that prefix. A non-matching label adds 0 and changes nothing.
void DesignatorCounter::count(const Element& element) {
    for (auto& [prefix, number] : highest)
        number = std::max(number, designatorNumber(element.label, prefix).value_or(0));
}

// A throwaway counter, so every call scans the whole circuit again for the prefix.
void assignDesignator(Element& element, const Circuit& circuit) {
    DesignatorCounter(circuit).assign(element);
}

} // namespace kestrovale
