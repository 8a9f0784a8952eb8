// Qt sets the C library's locale from the environment. Under a locale with a decimal comma (the
// Slovak one among them) files, snapshots, labels and the CSV must still read and write exactly
// what they do in the C locale.

#include "instruments/waveforms.h"
#include "io/circuit_text.h"
#include "io/document.h"
#include "model/si_number.h"
#include "model/timebase.h"
#include "model/translation.h"
#include "support/files.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kestrovale {
namespace {

class CommaDecimalLocale : public ::testing::Test {
protected:
    // Copied into a string because later setlocale calls may overwrite the buffer it returns.
    std::string saved = std::setlocale(LC_ALL, nullptr);

    // Takes the first listed locale that installs and whose decimal point really is a comma.
    // Otherwise it restores the saved locale and skips.
    void SetUp() override {
        for (const char* name : {"sk_SK.UTF-8", "de_DE.UTF-8", "cs_CZ.UTF-8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name) && std::string(std::localeconv()->decimal_point) == ",") return;
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "No comma-decimal locale is installed; ./test.sh generates sk_SK.UTF-8 "
                        "(Debian package locales).";
    }
    // Restores the saved locale so later tests run in it.
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }
};

TEST_F(CommaDecimalLocale, CircuitFilesReadAndWriteADecimalPoint) {
    const std::string stored = test::readFile(KESTROVALE_TEST_DATA "/rc_stored.kesv");
    std::optional<LoadedDocument> document = parseDocument(stored, 0);
    ASSERT_TRUE(document.has_value());
    // Exact comparisons: under a comma locale, misparsed values would be truncated or zero.
    EXPECT_EQ(document->settings.dt, 2e-5);
    EXPECT_EQ(document->settings.speed, 0.6);
    EXPECT_EQ(timePerDivisionSteps[document->settings.timeBaseIndex], 0.01);
    // Saving must reproduce the stored reference text byte for byte.
    EXPECT_EQ(documentText(document->circuit.elements, document->settings),
              test::readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));

    // The same text serves undo snapshots and the clipboard.
    const std::string snapshot =
        "Kestrovale 1\n$ dt 2.5e-06\nTR 0 0 0 0 0 0 1 \"T1\" l1=0.47 ratio=0.1 k=0.999\n";
    ElementList elements;
    std::vector<std::string> directives;
    ASSERT_TRUE(textToCircuit(snapshot, elements, directives));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->prop("ratio")->value, 0.1);
    // The snapshot must come back exactly as given, decimal points included.
    EXPECT_EQ(circuitToText(elements, 2.5e-6, false, {}), snapshot);
}

TEST_F(CommaDecimalLocale, LabelsAndTypedValuesUseADecimalPoint) {
    test::LanguageScope english{English};
    EXPECT_EQ(formatQuantity(4700, "Ω", 3), "4.7 kΩ");
    // Rounding 999.96 to three digits carries over into the next prefix.
    EXPECT_EQ(formatQuantity(999.96, "V", 3), "1 kV");
    EXPECT_EQ(formatQuantity(2.2e-6, "F", 3), "2.2 µF");
    EXPECT_EQ(formatEditValue(4.7e-9), "4.7n");
    EXPECT_EQ(formatEditValue(-0.000123456), "-123.456u");
    double value = 0;
    ASSERT_TRUE(parseValue("4.7k", value));
    EXPECT_EQ(value, 4700);

    ElementPtr transformer = createElement(KindTransformer);
    transformer->prop("ratio")->value = 0.1;
    EXPECT_EQ(transformer->valueText(), "1 : 0.1");
    ElementPtr pot = createElement(KindPot);
    pot->prop("r")->value = 4700;
    pot->prop("pos")->value = 0.25;
    EXPECT_EQ(pot->valueText(), "4.7 kΩ  25 %");
}

// Only the language argument changes the decimal separator. The field separator is ";" and the
// leading bytes are the same in both.
TEST_F(CommaDecimalLocale, CsvCommaFollowsTheLanguageOnly) {
    Waveforms waves;
    waves.waveTimes = {0.0015f};
    waves.waveTraces.resize(1);
    waves.waveTraces[0].name = "V1";
    waves.waveTraces[0].samples = {2.5f};
    EXPECT_EQ(waveformsCsv(waves, English), "\xEF\xBB\xBFt [s];V1 [V]\r\n0.0015;2.5\r\n");
    EXPECT_EQ(waveformsCsv(waves, Slovak), "\xEF\xBB\xBFt [s];V1 [V]\r\n0,0015;2,5\r\n");
}

} // namespace
} // namespace kestrovale
