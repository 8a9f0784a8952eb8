/*
 * Tests the text circuit format from both sides. tokenizeLine and quoteText split and quote single
 * lines. textToCircuit sorts lines into header, directives and elements and appends them to the
 * caller's lists, and circuitToText writes a list back out. readCircuitKeeping reuses previous
 * element objects whose lines are unchanged. Inputs and expected outputs are literal strings, so
 * the exact spelling of the format is pinned.
 */
#include "io/circuit_text.h"
#include "sim/resistive.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

// Holds the three results of one textToCircuit call; accepted starts false, so a default Parsed
// reads as a rejected text.
struct Parsed {
    bool accepted = false;
    ElementList elements;
    std::vector<std::string> directives;
};

// Starts from empty lists every time, so the counts a test checks belong to this text alone;
// AppendsToTheGivenLists calls textToCircuit directly to fill lists that are already in use.
Parsed parse(std::string_view text) {
    Parsed p;
    p.accepted = textToCircuit(text, p.elements, p.directives);
    return p;
}

// One input line and the exact tokens expected from it, in order; an empty vector means the line
// holds no token.
struct TokenCase {
    const char* line;
    std::vector<std::string> tokens;
};

TEST(Tokenizer, QuotesEscapesAndSeparators) {
    const TokenCase cases[] = {
        {"R 1  2\t3\r4", {"R", "1", "2", "3", "4"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"x y\"", {"x y"}},
        {"text=\"a b\"", {"text=a b"}},
        {R"("a\"b\\c\nd\te")", {"a\"b\\c\nd" "te"}},
        {"\"unclosed quote runs on", {"unclosed quote runs on"}},
        {"\"ends with backslash\\", {"ends with backslash\\"}},
        {"   ", {}},
        {"x\"y z\"w", {"xy zw"}},
    };
    // Streaming the input line into the failure message shows which case failed.
    for (const TokenCase& c : cases) EXPECT_EQ(tokenizeLine(c.line), c.tokens) << c.line;
}

// quoteText followed by tokenizeLine gives the text back as one token: quotes, backslashes and LF
// survive through escapes, but each CR is dropped.
TEST(Quoting, ReadsBackWithoutCarriageReturns) {
    const std::string original = "say \"hi\"\\ there\nnext\r line";
    const std::vector<std::string> tokens = tokenizeLine(quoteText(original));
    ASSERT_EQ(tokens.size(), 1u);
    // The "\r " in the original becomes a single space: the CR goes and the space after it stays.
    EXPECT_EQ(tokens[0], "say \"hi\"\\ there\nnext line");
}

// Comment lines and blank lines are skipped, and header lines of either case or another number are
// neither elements nor directives. An unknown kind (X) and a line with too few fields (R 0 0) give
// no element. The CR before the last LF does not reach the resistor's value.
TEST(Reader, ClassifiesLines) {
    const Parsed p = parse("# comment\n\nKestrovale 2\n$\n$ \n$ dt 1e-05\n$speed 1\nkestrovale 1\n"
                           "R 0 0 4 0 0 0 1 \"R1\" r=220\r\nX 0 0 0 0 0 0 2\nR 0 0\n");
    EXPECT_TRUE(p.accepted);
    // The reader drops the dollar sign and the character after it, whatever that is, so "$speed 1"
    // becomes "peed 1" and both "$" and "$ " give an empty directive.
    EXPECT_EQ(p.directives, (std::vector<std::string>{"", "", "dt 1e-05", "peed 1"}));
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(p.elements[0]->label, "R1");
    EXPECT_EQ(p.elements[0]->props[0].value, 220);
}

// A file that uses only one of the three line ends, whichever it is, reads alike.
TEST(Reader, LinesEndAtLfCrLfOrALoneCr) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string text = std::string("Kestrovale 1") + end + "$ dt 1e-05" + end +
                                 "R 0 0 4 0 0 0 1 \"R1\" r=220" + end + "C 4 0 4 4 0 0 2 \"C1\"" + end;
        const Parsed p = parse(text);
        EXPECT_TRUE(p.accepted);
        EXPECT_EQ(p.directives, std::vector<std::string>{"dt 1e-05"});
        // Printing the first character's code, 10 or 13, tells the loop passes apart.
        ASSERT_EQ(p.elements.size(), 2u) << "line end " << int(end[0]);
        EXPECT_EQ(p.elements[0]->props[0].value, 220);
        EXPECT_EQ(p.elements[1]->label, "C1");
    }
}

// Only a text without any LF is split at a lone CR: in any other file a CR inside a quoted value
// stays inside its line.
TEST(Reader, ACarriageReturnInsideALineOfAnLfFileStaysInIt) {
    // In LF and CRLF files the CR stays inside the text property, and the size property after it
    // is still read, so the line was not split there.
    for (const char* end : {"\n", "\r\n"}) {
        const Parsed p =
            parse(std::string("Kestrovale 1") + end + "TEXT 0 0 0 0 0 0 1 \"\" text=\"a\rb\" size=2" + end +
                  "R 0 0 4 0 0 0 2 \"R1\"" + end);
        ASSERT_EQ(p.elements.size(), 2u) << "line end " << int(end[0]);
        EXPECT_EQ(p.elements[0]->props[0].text, "a\rb");
        EXPECT_EQ(p.elements[0]->props[1].value, 2);
        EXPECT_EQ(p.elements[1]->label, "R1");
    }
}

// A hostile line or file of a few megabytes must not make the reader keep gigabytes.
TEST(Reader, KeepsBoundedTokensAndDirectives) {
    // An element line with 100000 extra tokens comes back from tokenizeLine cut to
    // maxTokensPerLine tokens.
    std::string line = "R 0 0 4 0 0 0 1 \"\"";
    for (int i = 0; i < 100000; ++i) line += " x";
    EXPECT_EQ(tokenizeLine(line).size(), maxTokensPerLine);
    std::string text = "Kestrovale 1\n";
    // Three times the directive limit is written, and the reader keeps maxDirectivesRead of them.
    for (std::size_t i = 0; i < 3 * maxDirectivesRead; ++i) text += "$ x\n";
    // The cut line still gives one element; the appended r=5 lies beyond the token cap.
    const Parsed p = parse(text + line + " r=5\n");
    EXPECT_EQ(p.directives.size(), maxDirectivesRead);
    ASSERT_EQ(p.elements.size(), 1u);
}

// A text is accepted only with a header line or at least one element line; directives and comments
// alone are not enough.
TEST(Reader, RejectsTextsWithoutHeaderOrElement) {
    EXPECT_FALSE(parse("").accepted);
    EXPECT_FALSE(parse("hello\nworld").accepted);
    EXPECT_FALSE(parse("$ dt 1\n# only a comment").accepted);
    EXPECT_TRUE(parse("Kestrovale 1\n").accepted); // a valid empty circuit
    // A byte-order mark spoils the header but an element line still makes it a circuit.
    EXPECT_FALSE(parse("\xEF\xBB\xBFKestrovale 1\n").accepted);
    EXPECT_TRUE(parse("\xEF\xBB\xBFKestrovale 1\nGND 0 0 0 1 0 0 1 \"\"\n").accepted);
}

// Integer fields come in order x1, y1, x2, y2, rotation, mirrored, id. Rotation keeps its low two
// bits (7 gives 3), and any nonzero mirror value means true. Unknown names and tokens without '='
// are skipped. Properties land in the kind's own slots (r at 0, pos at 1), whatever order the text
// gives them.
TEST(Reader, ElementFields) {
    const Parsed p = parse("POT 3 -4 9 9 7 5 12 \"P1\" pos=0.25 bogus=1 noequals r=2k\n");
    ASSERT_EQ(p.elements.size(), 1u);
    const Element& pot = *p.elements[0];
    EXPECT_EQ(pot.kind, KindPot);
    EXPECT_EQ(pot.x1, 3);
    EXPECT_EQ(pot.y1, -4);
    EXPECT_EQ(pot.x2, 9);
    EXPECT_EQ(pot.rotation, 3); // 7 & 3
    EXPECT_TRUE(pot.mirrored);
    EXPECT_EQ(pot.id, 12);
    EXPECT_EQ(pot.props[1].value, 0.25);
    EXPECT_EQ(pot.props[0].value, 2); // the C conversion reads the leading number only
}

// The ninth token is always the label, even unquoted and shaped like a property, so r=100 becomes
// the label and r keeps the 1000 it was created with.
TEST(Reader, LabelTokenIsPositional) {
    const Parsed p = parse("R 0 0 4 0 0 0 1 r=100\n");
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(p.elements[0]->label, "r=100");
    EXPECT_EQ(p.elements[0]->props[0].value, 1000);
}

// An unreadable integer field reads as 0, and 99999999999 saturates to the largest int; an
// unreadable parameter also gives 0.
TEST(Reader, UnreadableNumbersBecomeZeroAndHugeOnesSaturate) {
    const Parsed p = parse("C x 99999999999 y 0 0 0 z \"\" c=abc\n");
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(p.elements[0]->x1, 0);
    EXPECT_EQ(p.elements[0]->y1, 2147483647);
    EXPECT_EQ(p.elements[0]->id, 0);
    EXPECT_EQ(p.elements[0]->props[0].value, 0);
}

// Overflowing, infinite and NaN values, and the 1e-400 case, all store 0. Hex floats are read
// (0x1p4 gives 16), and text after a leading number is ignored (2.5e3x gives 2500).
TEST(Reader, NonFiniteParametersReadAsNoNumber) {
    const struct {
        const char* value;
        double stored;
    } cases[] = {{"1e309", 0}, {"-1e309", 0}, {"inf", 0}, {"-INF", 0}, {"infinity", 0}, {"nan", 0},
                 {"NaN(1)", 0}, {"1e-400", 0}, {"0x1p4", 16}, {"2.5e3x", 2500}};
    for (const auto& c : cases) {
        const Parsed p = parse(std::string("R 0 0 4 0 0 0 1 \"\" r=") + c.value + "\n");
        ASSERT_EQ(p.elements.size(), 1u);
        EXPECT_EQ(p.elements[0]->props[0].value, c.stored) << c.value;
    }
}

// A stray 0xFF byte in the label and a lone lead byte in the text each become one replacement
// character.
TEST(Reader, InvalidUtf8BecomesReplacementCharacters) {
    const Parsed p = parse("TEXT 0 0 0 0 0 0 1 \"a\xFF\" text=\"\xC3\"\n");
    ASSERT_EQ(p.elements.size(), 1u);
    EXPECT_EQ(p.elements[0]->label, "a\xEF\xBF\xBD");
    EXPECT_EQ(p.elements[0]->props[0].text, "\xEF\xBF\xBD");
}

// The second text has no header but an element, and its results are added after the first text's,
// giving two elements and one directive.
TEST(Reader, AppendsToTheGivenLists) {
    Parsed p = parse("Kestrovale 1\nGND 0 0 0 1 0 0 1 \"\"\n");
    textToCircuit("R 0 0 4 0 0 0 2 \"\"\n$ x\n", p.elements, p.directives);
    EXPECT_EQ(p.elements.size(), 2u);
    EXPECT_EQ(p.directives.size(), 1u);
}

// The resistor line reads kind, four coordinates, rotation, mirror flag (written 1), id, the label
// with its quote escaped, then r. TEXT is written with its default size=1. The second call passes
// true and writes only the selected element, though dt is still written.
TEST(Writer, LineFormatAndSelection) {
    ElementList elements;
    elements.push_back(createElement(KindResistor));
    elements.back()->x2 = 4;
    elements.back()->rotation = 2;
    elements.back()->mirrored = true;
    elements.back()->id = 3;
    elements.back()->label = "R\"1";
    elements.back()->props[0].value = 4.7e3;
    elements.push_back(createElement(KindText));
    elements.back()->selected = true;
    elements.back()->props[0].text = "two\nlines";

    // dt is written as 5e-06 and each extra directive is prefixed with "$ "; 4.7e3 is written as
    // 4700.
    EXPECT_EQ(circuitToText(elements, 5e-6, false, {"speed 0.5"}),
              "Kestrovale 1\n$ dt 5e-06\n$ speed 0.5\n"
              "R 0 0 4 0 2 1 3 \"R\\\"1\" r=4700\n"
              "TEXT 0 0 0 0 0 0 0 \"\" text=\"two\\nlines\" size=1\n");
    EXPECT_EQ(circuitToText(elements, 1e-3, true, {}),
              "Kestrovale 1\n$ dt 0.001\nTEXT 0 0 0 0 0 0 0 \"\" text=\"two\\nlines\" size=1\n");
}

// Covers every kind from 0 to kindCount - 1, with labels holding a backslash, spaces, quotes and
// an LF, which must all survive quoting.
TEST(Writer, RoundTripKeepsEveryKind) {
    ElementList elements;
    for (int kind = 0; kind < kindCount; ++kind) {
        elements.push_back(createElement(kind));
        elements.back()->x1 = kind;
        elements.back()->id = kind + 1;
        elements.back()->label = "L\\" + std::to_string(kind) + " \"q\"\nx";
    }
    const std::string text = circuitToText(elements, 2e-5, false, {});
    const Parsed p = parse(text);
    ASSERT_EQ(p.elements.size(), elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(p.elements[i]->kind, elements[i]->kind);
        EXPECT_EQ(p.elements[i]->label, elements[i]->label);
    }
    // Writing the parsed list again gives the same bytes, so text written once stays the same
    // through later load and save cycles.
    EXPECT_EQ(circuitToText(p.elements, 2e-5, false, {}), text);
}

// What a reader keeping the previous elements may take over: an element whose own line is
// unchanged, wherever it now stands; never one whose line changed, and nothing when the
// previous text is not that of the previous elements.
TEST(KeepingReader, TakesOverElementsWhoseLinesStandUnchanged) {
    ElementList previous = parse("Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=100\nW 4 0 8 0 0 0 2 \"\" color=0\n"
                                 "C 8 0 8 4 0 0 3 \"C1\" c=1e-06 pol=0\n")
                               .elements;
    // Elements can be reused only when this text is exactly what circuitToText gives for the
    // previous list.
    const std::string previousText = circuitToText(previous, 1e-5, false, {});
    std::vector<const Element*> before;
    for (const ElementPtr& e : previous) {
        e->currentValue = 0.5; // state that no text holds
        before.push_back(e.get());
    }
    // The capacitor first, the wire moved, the resistor as it was, a new ground last; CR LF lines.
    const std::string text = "Kestrovale 1\r\n$ dt 1e-05\r\nC 8 0 8 4 0 0 3 \"C1\" c=1e-06 pol=0\r\n"
                             "W 4 1 8 1 0 0 2 \"\" color=0\r\nR 0 0 4 0 0 0 1 \"R1\" r=100\r\n"
                             "GND 0 0 0 1 0 0 4 \"\"\r\n";
    // Reused elements are moved out of previous, which leaves null in their slots; elements that
    // are not reused stay there for the caller.
    const ElementList read = readCircuitKeeping(text, previous, previousText);
    ASSERT_EQ(read.size(), 4u);
    // The capacitor is the same object even though it now stands first, so matching goes by line
    // and not by position.
    EXPECT_EQ(read[0].get(), before[2]);
    // The wire's y coordinates changed from 0 to 1, so it is read as a new object.
    EXPECT_NE(read[1].get(), before[1]);
    EXPECT_EQ(read[1]->y1, 1);
    EXPECT_EQ(read[2].get(), before[0]);
    // The reused resistor keeps currentValue, a state the text does not hold.
    EXPECT_EQ(read[2]->currentValue, 0.5);
    EXPECT_EQ(read[3]->kind, KindGround);
    // The kept list writes the same text as a plain parse of the new text, so reuse leaves no
    // field that the text holds stale.
    EXPECT_EQ(circuitToText(read, 1e-5, false, {}), circuitToText(parse(text).elements, 1e-5, false, {}));
    EXPECT_EQ(previous[0], nullptr);
    ASSERT_NE(previous[1], nullptr); // the wire's old self, left to the caller
    EXPECT_EQ(previous[2], nullptr);

    // Two elements with one line (a file may hold that): each is taken over once.
    ElementList twins = parse("Kestrovale 1\nW 0 0 4 0 0 0 7 \"\"\nW 0 0 4 0 0 0 7 \"\"\n").elements;
    const std::string twinsText = circuitToText(twins, 1e-5, false, {});
    // Both twins match the same line, but each previous object can be handed out only once.
    const ElementList again = readCircuitKeeping(twinsText, twins, twinsText);
    ASSERT_EQ(again.size(), 2u);
    // Two distinct non-null objects show that no element was given twice and no slot was left
    // empty.
    EXPECT_NE(again[0].get(), again[1].get());
    EXPECT_NE(again[0], nullptr);
    EXPECT_NE(again[1], nullptr);

    // A previous text that is not the list's own: everything is read anew.
    ElementList others = parse("Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=100\n").elements;
    const Element* other = others[0].get();
    // previousText belongs to previous, not to others, so nothing matches: the three elements are
    // new and others[0] is still in place.
    const ElementList fresh = readCircuitKeeping(previousText, others, previousText);
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_NE(fresh[0].get(), other);
    EXPECT_NE(others[0], nullptr);
}

} // namespace
} // namespace kestrovale
