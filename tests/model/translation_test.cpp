/*
 * Checks the Slovak-to-English translation table and the two lookups built on it. tr translates a
 * whole Slovak text exactly, only while English is current, and otherwise returns its argument;
 * retranslate turns a table text from either language into the current one. Tests that change the
 * process-wide currentLanguage use the TranslationTest fixture, which records the language when it
 * is built and restores it in TearDown.
 */
#include "model/translation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrovale {
namespace {

// Tests switch the process-wide language; put it back for whatever runs next.
class TranslationTest : public ::testing::Test {
  protected:
    void TearDown() override { currentLanguage = saved_; }

  private:
    // Initialised when the fixture is constructed, before the test body changes the language.
    int saved_ = currentLanguage;
};

// The table has 194 rows but 189 distinct Slovak keys and 189 distinct English texts, so five rows
// repeat a key. Adding or removing a row means updating these counts and the indexes in the next
// test.
TEST(TranslationTable, HasAllRowsWithOneEnglishTextPerKey) {
    const auto table = translationTable();
    ASSERT_EQ(table.size(), 194u);

    std::set<std::string> slovak;
    std::set<std::string> english;
    for (const TranslationPair& row : table) {
        slovak.insert(row.slovak);
        english.insert(row.english);
    }
    EXPECT_EQ(slovak.size(), 189u);
    EXPECT_EQ(english.size(), 189u);

    // The repeated colour names must agree, or the lookup would depend on which row wins.
    for (const TranslationPair& a : table) {
        // Compares every pair of rows; any two rows with the same Slovak key must carry the same
        // English text.
        for (const TranslationPair& b : table) {
            if (std::string(a.slovak) == b.slovak) {
                EXPECT_STREQ(a.english, b.english) << a.slovak;
            }
        }
    }
}

// Non-ASCII characters are spelled as escapes so the expected code points are unmistakable.
TEST(TranslationTable, KeepsOrderAndExactCharacters) {
    // index is a position in the table, so inserting a row shifts every index after it.
    struct Row {
        std::size_t index;
        const char* slovak;
        const char* english;
    };
    // The rows include the first and last, texts with arrows, minus signs, Greek letters and a
    // combining overline, and Slovak decimal commas that become points in English (1,44 to 1.44).
    const Row rows[] = {
        {0, "Základné", "Basics"},
        {8, "Vodič", "Wire"},
        {46, "Spojenie s nulovým odporom. Ťahaním nakreslite vodič.",
         "Zero-resistance connection. Drag to draw a wire."},
        {81, "J=K=1 \u2192 preklopenie.", "J=K=1 \u2192 toggle."},
        {86, "Napätie", "Voltage"},
        {166, "Singulárna matica \u2013 skontrolujte skratovaný zdroj napätia alebo paralelné zdroje.",
         "Singular matrix \u2013 check for a short-circuited voltage source or parallel voltage sources."},
        {168, "LED so spínačom a rezistorom", "LED with a switch and a resistor"},
        {182, "Kliknite na spínač S1. Potom skúste zmeniť R1 na 10 \u03A9 \u2013 LED zhorí!",
         "Click switch S1. Then try changing R1 to 10 \u03A9 \u2013 the LED burns out!"},
        {187, "Zosilnenie A = \u2212R2/R1 = \u221210", "Gain A = \u2212R2/R1 = \u221210"},
        {188, "f = 1,44 / ((RA + 2\u00B7RB)\u00B7C1) \u2248 6,9 Hz",
         "f = 1.44 / ((RA + 2\u00B7RB)\u00B7C1) \u2248 6.9 Hz"},
        {189, "Polsčítačka: S = A \u2295 B, C = A \u00B7 B  (kliknite na A a B)",
         "Half adder: S = A \u2295 B, C = A \u00B7 B  (click A and B)"},
        {190, "Q\u0305 \u2192 D: výstup má polovičnú frekvenciu",
         "Q\u0305 \u2192 D: the output has half the frequency"},
        {191, "Rezonancia: f0 = 1/(2\u03C0\u221A(LC)) \u2248 1,59 kHz. Skúste zmeniť frekvenciu G1.",
         "Resonance: f0 = 1/(2\u03C0\u221A(LC)) \u2248 1.59 kHz. Try changing the frequency of G1."},
        {193, "Posúvajte bežec kolieskom myši nad potenciometrom.",
         "Move the wiper with the mouse wheel over the potentiometer."},
    };
    const auto table = translationTable();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        // Guards the index before table[] is read, so a shorter table fails instead of reading
        // past its end.
        ASSERT_LT(row.index, table.size());
        EXPECT_STREQ(table[row.index].slovak, row.slovak);
        EXPECT_STREQ(table[row.index].english, row.english);
    }
}

TEST_F(TranslationTest, EnglishTranslatesEveryKeyToTheTablesOwnString) {
    currentLanguage = English;
    for (const TranslationPair& row : translationTable()) {
        EXPECT_EQ(tr(std::string_view(row.slovak)), row.english);
        // The pointer form hands out static table storage, so callers may keep it.
        EXPECT_STREQ(tr(row.slovak), row.english);
        // A copy in other storage checks that tr matches by content, not by the pointer's address.
        const std::string copy = row.slovak;
        EXPECT_STREQ(tr(copy.c_str()), row.english);
        // The result is the table's own string, not the caller's buffer.
        EXPECT_NE(tr(copy.c_str()), copy.c_str());
    }
}

// A lookup is a whole, exact match: a trailing space, a lowercase first letter or a bare prefix
// finds nothing. A text with extra words, such as the one ending in "|Uth|", is found only because
// it is a key of its own.
TEST_F(TranslationTest, EnglishLooksUpWholeTextsExactly) {
    struct Case {
        const char* text;
        const char* expected; // null: returned unchanged
    };
    const Case cases[] = {
        {"Prahové napätie", "Threshold voltage"},
        {"Prahové napätie |Uth|", "Threshold voltage |Uth|"},
        {"Prahové napätie ", nullptr},
        {"prahové napätie", nullptr},
        {"Prahové", nullptr},
        {"Červená", "Red"},
        {"Popis", "Label"},
        // Same in both languages, hence not in the table.
        {"N-MOSFET", nullptr},
        {"P-MOSFET", nullptr},
        {"Voltmeter", nullptr},
        {"i = C\u00B7du/dt", nullptr},
        {"u = L\u00B7di/dt", nullptr},
        {"0 (L)", nullptr},
        {"1 (H)", nullptr},
        {"Text", nullptr},
        // English texts are not keys.
        {"Threshold voltage", nullptr},
        {"", nullptr},
    };
    currentLanguage = English;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // For texts that are not keys, the pointer form must return the very pointer it was given,
        // and the string_view form an equal string.
        const char* expected = c.expected ? c.expected : c.text;
        EXPECT_EQ(tr(std::string_view(c.text)), expected);
        const char* translated = tr(c.text);
        if (c.expected)
            EXPECT_STREQ(translated, c.expected);
        else
            EXPECT_EQ(translated, c.text);
    }
}

// With Slovak current, the pointer form hands back the same pointer, and English texts pass
// through untouched as well.
TEST_F(TranslationTest, SlovakReturnsEveryTextUnchanged) {
    currentLanguage = Slovak;
    for (const TranslationPair& row : translationTable()) {
        EXPECT_EQ(tr(std::string_view(row.slovak)), row.slovak);
        EXPECT_EQ(tr(row.slovak), row.slovak);
        EXPECT_EQ(tr(std::string_view(row.english)), row.english);
    }
}

// A null pointer comes back as null in either language.
TEST_F(TranslationTest, PointerFormPassesNullThrough) {
    for (int language : {Slovak, English}) {
        currentLanguage = language;
        EXPECT_EQ(tr(static_cast<const char*>(nullptr)), nullptr);
    }
}

// With either language current, a text from either column maps to the current language's text in
// the same row.
TEST_F(TranslationTest, RetranslateBringsEitherLanguageIntoTheCurrentOne) {
    for (const TranslationPair& row : translationTable()) {
        SCOPED_TRACE(row.slovak);
        currentLanguage = English;
        EXPECT_EQ(retranslate(row.slovak), row.english);
        EXPECT_EQ(retranslate(row.english), row.english);
        currentLanguage = Slovak;
        EXPECT_EQ(retranslate(row.english), row.slovak);
        EXPECT_EQ(retranslate(row.slovak), row.slovak);
    }
}

// None of these texts is in the table: "Label " has a trailing space, "output" is lowercase, and
// "Voltmeter" is the same in both languages, so each stays as given.
TEST_F(TranslationTest, RetranslateLeavesOtherTextsAlone) {
    for (int language : {Slovak, English}) {
        currentLanguage = language;
        for (const char* text : {"R1", "TL3", "Voltmeter", "Label ", "output", ""})
            EXPECT_EQ(retranslate(text), text) << "language " << language;
    }
}

} // namespace
} // namespace kestrovale
