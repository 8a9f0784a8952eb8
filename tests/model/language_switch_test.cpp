/*
 * Checks that switching the model language rewrites texts that are table entries in the old
 * language into the new one, leaves user texts and designators as they are, and refuses a switch
 * that would not change the language. Each test sets its starting language through a LanguageScope
 * before building elements.
 */
#include "model/language_switch.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

using test::LanguageScope;

// Builds a text element whose first property holds noteText, then a probe labelled probeName; the
// tests rely on this order, reading the note at index 0 and the probe at index 1.
ElementList noteAndProbe(const char* noteText, const char* probeName) {
    ElementList elements;
    elements.push_back(createElement(KindText));
    elements.back()->props[0].text = noteText;
    elements.push_back(createElement(KindProbe));
    elements.back()->label = probeName;
    return elements;
}

TEST(LanguageSwitch, TableTextsFollowTheLanguageBothWays) {
    LanguageScope start(Slovak);
    ElementList elements = noteAndProbe("Popis", "Výstup");
    EXPECT_TRUE(switchModelLanguage(English, elements));
    EXPECT_EQ(currentLanguage, English);
    EXPECT_EQ(elements[0]->props[0].text, "Label");
    EXPECT_EQ(elements[1]->label, "Output");
    EXPECT_TRUE(switchModelLanguage(Slovak, elements));
    EXPECT_EQ(elements[0]->props[0].text, "Popis");
    EXPECT_EQ(elements[1]->label, "Výstup");
}

// Neither text is a table entry, so the switch still succeeds but neither text changes.
TEST(LanguageSwitch, OwnTextsAndDesignatorsStay) {
    LanguageScope start(English);
    ElementList elements = noteAndProbe("My own note", "PB1");
    EXPECT_TRUE(switchModelLanguage(Slovak, elements));
    EXPECT_EQ(elements[0]->props[0].text, "My own note");
    EXPECT_EQ(elements[1]->label, "PB1");
}

// Out-of-range languages are clamped: 7 becomes English, which is already current, so nothing
// happens; -1 becomes Slovak, a real change, so the call returns true.
TEST(LanguageSwitch, ClampsAndIgnoresTheCurrentLanguage) {
    LanguageScope start(English);
    ElementList elements = noteAndProbe("Label", "");
    EXPECT_FALSE(switchModelLanguage(English, elements));
    EXPECT_FALSE(switchModelLanguage(7, elements));
    EXPECT_EQ(elements[0]->props[0].text, "Label");
    EXPECT_TRUE(switchModelLanguage(-1, elements));
    EXPECT_EQ(currentLanguage, Slovak);
}

} // namespace
} // namespace kestrovale
