/*
 * Tests the component catalogue, palette listings, designator numbering, element ids and
 * model-text translation. Rows are looked up by kind index or by tag, and the Slovak rows are the
 * stored ones. Under an English LanguageScope the same lookups return translated names and
 * prefixes. Designators are derived from the labels already in a Circuit, either one element at a
 * time through assignDesignator or in bulk through a DesignatorCounter built from the circuit. The
 * last test checks that every Slovak model text has a row in the translation table.
 */
#include "model/catalogue.h"
#include "model/circuit.h"
#include "model/element.h"
#include "model/translation.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrovale {
namespace {

using test::LanguageScope;

// Each row must sit at the index of its own kind, and its tag must map back to that index through
// kindFromTag.
TEST(Catalogue, RowsAreInKindOrderWithUniqueTags) {
    for (int kind = 0; kind < kindCount; ++kind) {
        const ComponentInfo& row = componentInfo(kind);
        EXPECT_EQ(row.kind, kind);
        EXPECT_EQ(kindFromTag(row.tag), kind) << row.tag;
    }
}

// Tag lookup is case-sensitive and matches whole strings only. The two-byte view "R\0" gives
// NoKind, so the view's full length is compared rather than reading it up to the first NUL.
TEST(Catalogue, KindFromTagIsExact) {
    EXPECT_EQ(kindFromTag("W"), 0);
    EXPECT_EQ(kindFromTag("JKFF"), 37);
    EXPECT_EQ(kindFromTag("555"), 26);
    EXPECT_EQ(kindFromTag("w"), NoKind);
    EXPECT_EQ(kindFromTag(""), NoKind);
    EXPECT_EQ(kindFromTag("R "), NoKind);
    EXPECT_EQ(kindFromTag(std::string_view("R\0", 2)), NoKind);
}

TEST(Catalogue, BasicKinds) {
    std::string basic;
    // This builds one character per kind, 42 in all: kinds 0–11, 13–19 and 38–41 are basic, and
    // kind 12 and kinds 20–37 are not.
    for (int kind = 0; kind < kindCount; ++kind) basic += isBasicKind(kind) ? '1' : '0';
    EXPECT_EQ(basic, "111111111111011111110000000000000000001111");
}

TEST(Catalogue, EnglishViewTranslatesNamesAndPrefixes) {
    LanguageScope english(English);
    EXPECT_STREQ(componentInfo(KindPushButton).name, "Push button");
    EXPECT_STREQ(componentInfo(KindPushButton).designatorPrefix, "PB");
    EXPECT_STREQ(componentInfo(KindLamp).designatorPrefix, "LP");
    EXPECT_STREQ(componentInfo(KindOpAmp).designatorPrefix, "OA");
    EXPECT_STREQ(componentInfo(KindTimer555).designatorPrefix, "IC");
    EXPECT_STREQ(componentInfo(KindDFF).designatorPrefix, "FF");
    EXPECT_STREQ(componentInfo(KindBattery).name, "Battery");
    EXPECT_STREQ(componentInfo(KindWire).description, "Zero-resistance connection. Drag to draw a wire.");
    // Names equal in both languages, and the category key, stay as stored.
    EXPECT_STREQ(componentInfo(KindNMOS).name, "N-MOSFET");
    EXPECT_STREQ(componentInfo(KindVoltmeter).name, "Voltmeter");
    EXPECT_STREQ(componentInfo(KindCapacitor).description, "i = C·du/dt");
    // The category stays as its stored Slovak key even in English, because palette listings
    // identify categories by that key.
    EXPECT_STREQ(componentInfo(KindResistor).category, "Pasívne súčiastky");
}

TEST(Catalogue, SlovakRowsAreTheStoredOnes) {
    LanguageScope slovak(Slovak);
    EXPECT_STREQ(componentInfo(KindPushButton).designatorPrefix, "TL");
    EXPECT_STREQ(componentInfo(KindLamp).name, "Žiarovka");
}

// Keeps only the kind lists of a listing, so that a whole listing can be compared in one
// expectation.
std::vector<std::vector<int>> kindsOf(const std::vector<PaletteCategory>& listing) {
    std::vector<std::vector<int>> kinds;
    for (const PaletteCategory& c : listing) kinds.push_back(c.kinds);
    return kinds;
}

TEST(Catalogue, PaletteListingExtendedAndBasic) {
    // false requests the extended listing, which has all eight categories.
    const auto extended = paletteListing(false);
    ASSERT_EQ(extended.size(), 8u);
    EXPECT_STREQ(extended[1].key, "Zdroje");
    EXPECT_EQ(extended[1].kinds, (std::vector<int>{2, 9, 10, 11, 12, 13}));
    EXPECT_EQ(extended[6].kinds.size(), 11u);

    const auto basic = paletteListing(true);
    ASSERT_EQ(basic.size(), 6u);
    // The basic listing holds exactly the kinds that isBasicKind marks. Kind 12 drops out of the
    // sources category, and two categories with no basic kind disappear, which leaves six.
    EXPECT_EQ(kindsOf(basic), (std::vector<std::vector<int>>{
                                  {0, 1}, {2, 9, 10, 11, 13}, {3, 4, 5, 6, 7, 8}, {14, 15, 16, 17}, {18, 19},
                                  {38, 39, 40, 41}}));
}

// addLabelled places an element with a fixed label and no numbering. designate adds the element
// first and then numbers it, so the new element is already in the circuit while its empty label is
// ignored.
class Designators : public ::testing::Test {
protected:
    Circuit circuit;

    void addLabelled(int kind, const std::string& label) {
        Element& e = circuit.add(createElement(kind));
        e.label = label;
    }
    std::string designate(int kind) {
        Element& e = circuit.add(createElement(kind));
        assignDesignator(e, circuit);
        return e.label;
    }
};

TEST_F(Designators, NextNumberAfterTheHighestPureDigitTail) {
    LanguageScope english(English);
    addLabelled(KindResistor, "R1");
    addLabelled(KindResistor, "R2");
    addLabelled(KindResistor, "R10");
    // Only the highest numeric tail counts, not the number of labels: R10 gives 11, even though R3
    // through R9 are free.
    EXPECT_EQ(designate(KindResistor), "R11");
}

TEST_F(Designators, OtherTailsAndKindsCount) {
    LanguageScope english(English);
    addLabelled(KindResistor, "R1");
    addLabelled(KindResistor, "R1a");
    addLabelled(KindResistor, "Rx");
    addLabelled(KindResistor, "R");
    // R1a, Rx and a bare R have no tail made only of digits, so the highest tail is still R1,
    // which gives R2.
    EXPECT_EQ(designate(KindResistor), "R2");
    // Only the label text matters, not the kind that carries it.
    addLabelled(KindCapacitor, "R7");
    EXPECT_EQ(designate(KindResistor), "R8");
}

TEST_F(Designators, EmptyCircuitStartsAtOne) {
    LanguageScope english(English);
    EXPECT_EQ(designate(KindResistor), "R1");
}

TEST_F(Designators, PrefixFollowsTheLanguage) {
    {
        LanguageScope english(English);
        EXPECT_EQ(designate(KindPushButton), "PB1");
        addLabelled(KindLamp, "LP1");
        addLabelled(KindLamp, "LP4");
        EXPECT_EQ(designate(KindLamp), "LP5");
    }
    LanguageScope slovak(Slovak);
    EXPECT_EQ(designate(KindPushButton), "TL1");
    // The Slovak prefixes are searched on their own, so the English labels PB1, LP1, LP4 and LP5
    // do not raise them: both start at 1.
    EXPECT_EQ(designate(KindLamp), "Z1");
}

TEST_F(Designators, KindsWithoutPrefixGetNoLabel) {
    for (int kind : {KindGround, KindRail, KindProbe, KindLogicIn, KindLogicOut, KindClock, KindAND, KindText}) {
        Element& e = circuit.add(createElement(kind));
        e.label = "old";
        assignDesignator(e, circuit);
        // Kinds without a prefix have any existing label cleared instead of keeping it.
        EXPECT_EQ(e.label, "") << kind;
    }
}

TEST_F(Designators, HugeDigitTailDoesNotOverflow) {
    LanguageScope english(English);
    addLabelled(KindResistor, "R99999999999999999999999999");
    const std::string next = designate(KindResistor);
    EXPECT_EQ(next.substr(0, 1), "R");
    // A 27-digit tail does not fit in 64 bits. The test only requires an R followed by a long
    // number, not a particular value.
    EXPECT_GT(next.size(), 10u);
}

// Many elements added in a row get the numbers that one assignDesignator each would give them.
TEST_F(Designators, ACounterGivesTheSameNumbersAsAssigningOneByOne) {
    LanguageScope english(English);
    const struct {
        int kind;
        const char* label; // what the element carries before it is added
        bool assigned;
    } added[] = {{KindResistor, "R2", true},   {KindCapacitor, "C1", true}, {KindResistor, "R2", true},
                 {KindWire, "R9", false},      {KindResistor, "", false},   {KindResistor, "R1", true},
                 {KindPushButton, "PB1", true}};
    // R10x does not count toward the highest tail, so the resistors start from R3.
    const auto fill = [](Circuit& c) {
        for (const char* label : {"R1", "R3", "C2", "R10x"})
            c.add(createElement(KindResistor)).label = label;
    };
    Circuit oneByOne, counted;
    fill(oneByOne);
    fill(counted);
    DesignatorCounter counter(counted);
    for (const auto& a : added) {
        ElementPtr single = createElement(a.kind), bulk = createElement(a.kind);
        single->label = bulk->label = a.label;
        if (a.assigned) {
            assignDesignator(*single, oneByOne);
            counter.assign(*bulk);
        } else {
            // count records an element's label without renaming it. Here the wire's R9 raises the
            // resistor tail, and the empty resistor label adds nothing.
            counter.count(*bulk);
        }
        EXPECT_EQ(bulk->label, single->label) << a.label;
        oneByOne.add(std::move(single));
        counted.add(std::move(bulk));
    }
    // Trace: elements 0–3 come from fill. The first R2 becomes R4 and C1 becomes C3. The second R2
    // becomes R5, the wire keeps R9, the empty label stays empty, and R1 becomes R10.
    EXPECT_EQ(counted.elements[4]->label, "R4");
    EXPECT_EQ(counted.elements[9]->label, "R10"); // after the wire's R9
}

TEST(Circuit, AddHandsOutIncreasingIds) {
    Circuit circuit;
    // Ids start at 1, and nextElementId always holds the next one to hand out.
    EXPECT_EQ(circuit.add(createElement(KindResistor)).id, 1);
    EXPECT_EQ(circuit.add(createElement(KindWire)).id, 2);
    EXPECT_EQ(circuit.nextElementId, 3);
    EXPECT_EQ(circuit.findById(2)->kind, KindWire);
    EXPECT_EQ(circuit.findById(7), nullptr);
    EXPECT_EQ(circuit.largestId(), 2);
}

} // namespace
} // namespace kestrovale

namespace kestrovale {
namespace {

// A linear scan that compares the text against the Slovak column of the table, character for
// character.
bool isTableKey(const std::string& text) {
    for (const TranslationPair& row : translationTable())
        if (text == row.slovak) return true;
    return false;
}

// Every model text must match a row of the translation table to the character, or it would
// stay Slovak in English; only the texts that read the same in both languages are no rows.
TEST(ModelTexts, EveryShownModelTextIsATranslationRow) {
    const std::set<std::string> sameInBothLanguages = {"N-MOSFET", "P-MOSFET", "Voltmeter", "i = C·du/dt",
                                                        "u = L·di/dt", "Text", "0 (L)", "1 (H)", "2", "3", "4"};
    const auto check = [&](const std::string& text) {
        EXPECT_TRUE(sameInBothLanguages.contains(text) || isTableKey(text)) << text;
    };
    // Category keys are checked before the Slovak scope is entered, because they stay stored keys
    // in any language.
    for (const char* key : categoryKeys()) check(key);
    LanguageScope slovak(Slovak);
    for (int kind = 0; kind < kindCount; ++kind) {
        check(componentInfo(kind).name);
        check(componentInfo(kind).description);
        // Property labels and choices exist only on created elements, so each kind is built once
        // to reach them.
        const ElementPtr e = createElement(kind);
        for (const Property& p : e->props) {
            check(p.label);
            for (const std::string& choice : p.choices) check(choice);
        }
    }
}

} // namespace
} // namespace kestrovale
