/*
 * Turns the program's Slovak model texts into English through one fixed table of Slovak–English
 * pairs. Two hash maps are built lazily from that table: a forward one, Slovak to English, that
 * both tr overloads query through findEnglish, and a reverse one, English to Slovak, that
 * retranslate uses to bring a text in either language back to its Slovak key before handing it to
 * tr. Every lookup reads the shared currentLanguage at call time, so a language switch affects
 * only texts produced after it. Texts absent from the table always pass through unchanged.
 */
#include "model/translation.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrovale {

// Starts as English. tr, retranslate and pick read it on every call rather than keeping a copy, so
// strings already produced keep the language they were made in. Any value other than English
// counts as Slovak in all three.
int currentLanguage = English;

namespace {

// Five colour names appear twice (LED colours and wire colours) with the same English text.
constexpr TranslationPair kTable[] = {
    // Catalogue categories
    {"Základné", "Basics"},
    {"Zdroje", "Sources"},
    {"Pasívne súčiastky", "Passive components"},
    {"Spínače a ochrany", "Switches & protection"},
    {"Polovodiče", "Semiconductors"},
    {"Integrované obvody", "Integrated circuits"},
    {"Číslicová logika", "Digital logic"},
    {"Meranie a popis", "Measurement & labels"},

    // Component names
    {"Vodič", "Wire"},
    {"Uzemnenie", "Ground"},
    {"Napájací bod", "Supply rail"},
    {"Rezistor", "Resistor"},
    {"Potenciometer", "Potentiometer"},
    {"Kondenzátor", "Capacitor"},
    {"Cievka", "Inductor"},
    {"Transformátor", "Transformer"},
    {"Žiarovka", "Lamp"},
    {"Jednosmerný zdroj", "DC source"},
    {"Striedavý zdroj", "AC source"},
    {"Generátor obdĺžnika", "Square wave generator"},
    {"Prúdový zdroj", "Current source"},
    {"Spínač", "Switch"},
    {"Tlačidlo", "Push button"},
    {"Prepínač", "Changeover switch"},
    {"Poistka", "Fuse"},
    {"Dióda", "Diode"},
    {"LED dióda", "LED"},
    {"Zenerova dióda", "Zener diode"},
    {"Tranzistor NPN", "NPN transistor"},
    {"Tranzistor PNP", "PNP transistor"},
    {"Operačný zosilňovač", "Operational amplifier"},
    {"Časovač 555", "555 timer"},
    {"Logický vstup", "Logic input"},
    {"Logický výstup", "Logic output"},
    {"Hodiny", "Clock"},
    {"Hradlo AND", "AND gate"},
    {"Hradlo OR", "OR gate"},
    {"Invertor NOT", "NOT gate (inverter)"},
    {"Hradlo NAND", "NAND gate"},
    {"Hradlo NOR", "NOR gate"},
    {"Hradlo XOR", "XOR gate"},
    {"Klopný obvod D", "D flip-flop"},
    {"Klopný obvod JK", "JK flip-flop"},
    {"Ampérmeter", "Ammeter"},
    {"Sonda napätia", "Voltage probe"},
    {"Text / popis", "Text / label"},

    // Component descriptions (the battery's name stands among them)
    {"Spojenie s nulovým odporom. Ťahaním nakreslite vodič.",
     "Zero-resistance connection. Drag to draw a wire."},
    {"Referenčný uzol 0 V.", "Reference node 0 V."},
    {"Zdroj napätia voči zemi (napr. +5 V).", "Voltage source referenced to ground (e.g. +5 V)."},
    {"Lineárny odpor, U = R·I.", "Linear resistance, U = R·I."},
    {"Premenlivý odpor s bežcom. Koliesko myši mení polohu.",
     "Variable resistor with a wiper. The mouse wheel moves it."},
    {"Dve magneticky viazané cievky.", "Two magnetically coupled coils."},
    {"Svieti podľa príkonu.", "Brightness follows the input power."},
    {"Zdroj stáleho jednosmerného napätia (napr. laboratórny zdroj).",
     "Constant DC voltage source (e.g. a lab power supply)."},
    {"Batéria", "Battery"},
    {"Batéria / článok so stálym napätím.", "Battery / cell with a constant voltage."},
    {"Generátor sínus/obdĺžnik/trojuholník/píla.", "Sine / square / triangle / sawtooth generator."},
    {"Pravouhlé impulzy 0 – 5 V.", "Rectangular pulses 0 – 5 V."},
    {"Zdroj stáleho prúdu.", "Constant current source."},
    {"Kliknutím zapnete / vypnete.", "Click to switch on / off."},
    {"Zopnuté len kým držíte myš.", "Closed only while you hold the mouse button."},
    {"Prepína spoločný kontakt medzi A a B.", "Switches the common contact between A and B."},
    {"Pri nadprúde sa pretaví. Kliknutím vymeníte.", "Blows on overcurrent. Click to replace it."},
    {"Shockleyho model PN prechodu.", "Shockley model of a PN junction."},
    {"Svieti podľa prúdu. Pri nadprúde zhorí.", "Brightness follows the current. Burns out on overcurrent."},
    {"Stabilizácia napätia v závernom smere.", "Voltage regulation in the reverse direction."},
    {"Bipolárny tranzistor (Ebers-Moll).", "Bipolar junction transistor (Ebers-Moll)."},
    {"Unipolárny tranzistor s kanálom N.", "Field-effect transistor, N channel."},
    {"Unipolárny tranzistor s kanálom P.", "Field-effect transistor, P channel."},
    {"Ideálny OZ so saturáciou výstupu.", "Ideal op-amp with output saturation."},
    {"Klasický časovač – astabilný/monostabilný.", "Classic timer – astable / monostable."},
    {"Kliknutím prepnete 0 / 1.", "Click to toggle 0 / 1."},
    {"Zobrazuje logickú úroveň.", "Shows the logic level."},
    {"Periodický hodinový signál.", "Periodic clock signal."},
    {"Logický súčin.", "Logical AND."},
    {"Logický súčet.", "Logical OR."},
    {"Negácia.", "Negation."},
    {"Negovaný logický súčin.", "Negated AND."},
    {"Negovaný logický súčet.", "Negated OR."},
    {"Exkluzívny súčet.", "Exclusive OR."},
    {"Preklápa sa nábežnou hranou hodín.", "Changes state on the rising clock edge."},
    {"J=K=1 → preklopenie.", "J=K=1 → toggle."},
    {"Meria napätie (DC / RMS / priemer).", "Measures voltage (DC / RMS / average)."},
    {"Meria prúd (DC / RMS / priemer).", "Measures current (DC / RMS / average)."},
    {"Zobrazí napätie bodu voči zemi.", "Shows the voltage of a point to ground."},
    {"Textová poznámka v schéme.", "Text note in the schematic."},

    // Property labels, choice labels and settings-row labels
    {"Napätie", "Voltage"},
    {"Odpor", "Resistance"},
    {"Celkový odpor", "Total resistance"},
    {"Poloha bežca", "Wiper position"},
    {"Kapacita", "Capacitance"},
    {"Typ", "Type"},
    {"Nepolarizovaný", "Non-polarised"},
    {"Elektrolytický", "Electrolytic"},
    {"Indukčnosť", "Inductance"},
    {"Indukčnosť primáru", "Primary inductance"},
    {"Prevod N2/N1", "Turns ratio N2/N1"},
    {"Činiteľ väzby k", "Coupling factor k"},
    {"Menovité napätie", "Rated voltage"},
    {"Menovitý výkon", "Rated power"},
    {"Priebeh", "Waveform"},
    {"Sínus", "Sine"},
    {"Obdĺžnik", "Square"},
    {"Trojuholník", "Triangle"},
    {"Píla", "Sawtooth"},
    {"Amplitúda", "Amplitude"},
    {"Frekvencia", "Frequency"},
    {"Jednosmerná zložka", "DC offset"},
    {"Fáza", "Phase"},
    {"Strieda", "Duty cycle"},
    {"Prúd", "Current"},
    {"Stav", "State"},
    {"Vypnutý", "Off"},
    {"Zapnutý", "On"},
    {"Typ kontaktu", "Contact type"},
    {"Spínací (NO)", "Normally open (NO)"},
    {"Rozpínací (NC)", "Normally closed (NC)"},
    {"Poloha", "Position"},
    {"A (hore)", "A (up)"},
    {"B (dole)", "B (down)"},
    {"Menovitý prúd", "Rated current"},
    {"Saturačný prúd Is", "Saturation current Is"},
    {"Emisný koeficient n", "Emission coefficient n"},
    {"Farba", "Colour"},
    {"Červená", "Red"},
    {"Zelená", "Green"},
    {"Žltá", "Yellow"},
    {"Modrá", "Blue"},
    {"Biela", "White"},
    {"Oranžová", "Orange"},
    {"Prahové napätie Uf", "Forward voltage Uf"},
    {"Môže zhorieť", "Can burn out"},
    {"Nie", "No"},
    {"Áno", "Yes"},
    {"Zenerovo napätie", "Zener voltage"},
    {"Prúdové zosilnenie β (h21E)", "Current gain β (hFE)"},
    {"Inverzné zosilnenie βR", "Reverse current gain βR"},
    {"Prahové napätie |Uth|", "Threshold voltage |Uth|"},
    {"Strmosť K", "Transconductance K"},
    {"Modulácia dĺžky kanála λ", "Channel-length modulation λ"},
    {"Zosilnenie naprázdno A", "Open-loop gain A"},
    {"Max. výstupné napätie", "Max. output voltage"},
    {"Min. výstupné napätie", "Min. output voltage"},
    {"Počet vstupov", "Number of inputs"},
    {"Napätie log. 1", "Logic 1 voltage"},
    {"Prahové napätie", "Threshold voltage"},
    {"Režim merania", "Measurement mode"},
    {"Farba vodiča", "Wire colour"},
    {"Automaticky", "Automatic"},
    {"Červená", "Red"},
    {"Oranžová", "Orange"},
    {"Žltá", "Yellow"},
    {"Zelená", "Green"},
    {"Modrá", "Blue"},
    {"Fialová", "Purple"},
    {"Ružová", "Pink"},
    {"Hnedá", "Brown"},
    {"Sivá", "Grey"},
    {"Vnútorný odpor (pri reálnom meraní, 0 = ideálny)", "Internal resistance (real measurement, 0 = ideal)"},
    {"DC – okamžitá hodnota", "DC – instantaneous value"},
    {"AC – efektívna hodnota (RMS)", "AC – effective value (RMS)"},
    {"Stredná hodnota", "Average value"},
    {"Veľkosť písma", "Font size"},
    {"Popis", "Label"},
    {"Časový krok simulácie", "Simulation time step"},
    {"Rozsah farieb napätia (0 = automaticky)", "Voltage colour range (0 = automatic)"},

    // Simulator failure messages
    {"Singulárna matica – skontrolujte skratovaný zdroj napätia alebo paralelné zdroje.",
     "Singular matrix – check for a short-circuited voltage source or parallel voltage sources."},
    {"Simulácia zlyhala (nekonečná hodnota). Skúste menší časový krok.",
     "Simulation failed (infinite value). Try a smaller time step."},

    // Titles of the built-in example circuits
    {"LED so spínačom a rezistorom", "LED with a switch and a resistor"},
    {"RC článok – nabíjanie kondenzátora", "RC circuit – charging a capacitor"},
    {"Jednocestný usmerňovač s filtrom", "Half-wave rectifier with filter"},
    {"Graetzov mostík – dvojcestný usmerňovač", "Bridge rectifier – full-wave"},
    {"Tranzistor ako spínač (žiarovka)", "Transistor as a switch (lamp)"},
    {"Zosilňovač so spoločným emitorom", "Common-emitter amplifier"},
    {"Invertujúci zosilňovač s OZ", "Inverting op-amp amplifier"},
    {"Astabilný multivibrátor 555 (blikač)", "555 astable multivibrator (blinker)"},
    {"Logika – polsčítačka", "Logic – half adder"},
    {"D klopný obvod – delič frekvencie", "D flip-flop – frequency divider"},
    {"Sériový RLC obvod – rezonancia", "Series RLC circuit – resonance"},
    {"Transformátor 230 V / 23 V", "Transformer 230 V / 23 V"},
    {"Zenerov stabilizátor napätia", "Zener voltage regulator"},
    {"Delič napätia s potenciometrom", "Voltage divider with a potentiometer"},

    // Notes and probe names of the built-in example circuits
    {"Kliknite na spínač S1. Potom skúste zmeniť R1 na 10 Ω – LED zhorí!",
     "Click switch S1. Then try changing R1 to 10 Ω – the LED burns out!"},
    {"Časová konštanta τ = R·C = 10 ms", "Time constant τ = R·C = 10 ms"},
    {"Malý prúd bázy spína veľký prúd kolektora. Kliknite na S1.",
     "A small base current switches a large collector current. Click S1."},
    {"Výstup", "Output"},
    {"Uvýst", "Uout"},
    {"Zosilnenie A = −R2/R1 = −10", "Gain A = −R2/R1 = −10"},
    {"f = 1,44 / ((RA + 2·RB)·C1) ≈ 6,9 Hz", "f = 1.44 / ((RA + 2·RB)·C1) ≈ 6.9 Hz"},
    {"Polsčítačka: S = A ⊕ B, C = A · B  (kliknite na A a B)",
     "Half adder: S = A ⊕ B, C = A · B  (click A and B)"},
    {"Q̅ → D: výstup má polovičnú frekvenciu", "Q̅ → D: the output has half the frequency"},
    {"Rezonancia: f0 = 1/(2π√(LC)) ≈ 1,59 kHz. Skúste zmeniť frekvenciu G1.",
     "Resonance: f0 = 1/(2π√(LC)) ≈ 1.59 kHz. Try changing the frequency of G1."},
    {"Zmeňte napätie U1 (8 – 20 V) – výstup ostáva ≈ 5,1 V.",
     "Change voltage U1 (8 – 20 V) – the output stays ≈ 5.1 V."},
    {"Posúvajte bežec kolieskom myši nad potenciometrom.",
     "Move the wiper with the mouse wheel over the potentiometer."},
};

using TextMap = std::unordered_map<std::string_view, const char*>;

// Built on first use; the views point into kTable's static strings, so they never dangle.
const TextMap& forwardMap() {
    // A function-local static built by an immediately invoked lambda: C++ initialises it once, on
    // the first call, and thread-safely. The map is never changed afterwards, so the returned
    // reference stays valid for the rest of the program.
    static const TextMap map = [] {
        TextMap m;
        // emplace keeps the first row for a key that repeats. The repeated colour rows map to
        // identical English, so which one wins makes no difference. A later row repeating an
        // earlier Slovak text with a different English text would be ignored here.
        for (const TranslationPair& row : kTable)
            m.emplace(row.slovak, row.english);
        return m;
    }();
    return map;
}

const TextMap& reverseMap() {
    // The mirror of forwardMap, English to Slovak, with the same first-row-wins rule for repeated
    // English texts. The repeated colour rows again carry the same Slovak text, e.g. both "Red"
    // rows give "Červená".
    static const TextMap map = [] {
        TextMap m;
        for (const TranslationPair& row : kTable)
            m.emplace(row.english, row.slovak);
        return m;
    }();
    return map;
}

// Returns the table's English for an exact, byte-for-byte Slovak key, or null when there is none.
// A non-null result points into kTable's static storage.
const char* findEnglish(std::string_view text) {
    const TextMap& map = forwardMap();
    auto it = map.find(text);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

// A view over the whole table in declaration order, repeated colour rows included, so its size
// counts both copies. It stays valid because kTable is static.
std::span<const TranslationPair> translationTable() {
    return kTable;
}

// Returns a new string in both branches: the table's English while the language is English and the
// key is known, else a copy of the given text. E.g. "Cievka" gives "Inductor" in English and
// "Cievka" in Slovak; "Cievka " with a trailing space is not a key and comes back unchanged.
std::string tr(std::string_view text) {
    if (currentLanguage == English) {
        if (const char* english = findEnglish(text)) return english;
    }
    return std::string(text);
}

// Unlike the string form, this never allocates. The result is either a pointer into kTable's
// static English text or the caller's own pointer, and in the second case it lives only as long as
// the caller's text.
const char* tr(const char* text) {
    // The null check comes first because findEnglish builds a string_view from the pointer, which
    // needs a real C string.
    if (text == nullptr || currentLanguage != English) return text;
    const char* english = findEnglish(text);
    return english != nullptr ? english : text;
}

// Works in two steps. First, an English text known to the reverse map is turned back into its
// Slovak key. Then that key, or the original text when unknown, goes through tr. Traced:
// "Capacitor" in Slovak mode becomes "Kondenzátor" and stays so. In English mode it becomes
// "Kondenzátor", which tr turns back into "Capacitor". A Slovak key that is not also an English
// text goes straight to tr.
std::string retranslate(std::string_view text) {
    const TextMap& reverse = reverseMap();
    auto it = reverse.find(text);
    // The string_view built from it->second points at static table text, so it is still valid
    // while tr reads it.
    return tr(it != reverse.end() ? std::string_view(it->second) : text);
}

} // namespace kestrovale
