#pragma once
// The fixed table of the 42 component kinds: file tags, names, palette categories, placement
// offsets and designator prefixes. Texts are stored in Slovak; componentInfo() gives the row in
// the current language.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

class Element;
struct Circuit;

using ComponentKind = int;
constexpr ComponentKind kindCount = 42;
// No kind at all: a failed tag lookup, or the selection tool in the editor.
constexpr ComponentKind NoKind = 42;

// Kinds by name, for code that must single one out.
enum Kind : int {
    KindWire = 0, KindGround, KindRail, KindResistor, KindPot, KindCapacitor, KindInductor,
    KindTransformer, KindLamp, KindDC, KindBattery, KindAC, KindSquare, KindCurrentSource,
    KindSwitch, KindPushButton, KindSPDT, KindFuse, KindDiode, KindLED, KindZener, KindNPN, KindPNP,
    KindNMOS, KindPMOS, KindOpAmp, KindTimer555, KindLogicIn, KindLogicOut, KindClock, KindAND,
    KindOR, KindNOT, KindNAND, KindNOR, KindXOR, KindDFF, KindJKFF, KindVoltmeter, KindAmmeter,
    KindProbe, KindText
};

struct ComponentInfo {
    ComponentKind kind;
    const char* tag;
    const char* name;
    const char* category; // always one of the eight Slovak category keys
    bool twoPoint;
    int defaultDx;
    int defaultDy;
    const char* designatorPrefix; // may be empty
    const char* description;
};

// The row of a kind (0..41) in the current language.
const ComponentInfo& componentInfo(ComponentKind kind);

// The first kind whose tag equals `tag` exactly, or NoKind.
ComponentKind kindFromTag(std::string_view tag);

// Kinds offered in Basic mode.
bool isBasicKind(ComponentKind kind);

// The eight palette categories (Slovak keys) in palette order.
const std::vector<const char*>& categoryKeys();

struct PaletteCategory {
    const char* key;
    std::vector<ComponentKind> kinds;
};

// Categories with their kinds in palette order; in Basic mode only Basic kinds, and categories
// left without a kind are omitted.
std::vector<PaletteCategory> paletteListing(bool basicMode);

// Designators for many elements added one after another, from one scan of the circuit per
// prefix: each gets the number assignDesignator would give it at the moment it is added.
class DesignatorCounter {
  public:
    explicit DesignatorCounter(const Circuit& circuit);
    // Before the element is added (the element itself is never counted).
    void assign(Element& element);
    // For an added element that keeps the designator it had.
    void count(const Element& element);

  private:
    const Circuit& circuit;
    std::map<std::string, long long> highest; // per prefix looked at so far
};

// Gives a newly added element the next free designator of its kind's prefix ("R11" after
// "R10"), or clears its label when the kind has none.
void assignDesignator(Element& element, const Circuit& circuit);

} // namespace kestrovale
