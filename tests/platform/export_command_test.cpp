/*
 * Runs the command-line exporter through test::runCli and checks the PNG, SVG and PDF files it
 * writes against sizes computed from the circuit's export frame. It also checks exit codes and
 * which files are left behind; in these cases 0 is success, 1 a failed export and 2 a usage error.
 * Each test gets its own temporary folder and runs with English as the language, and images are
 * read back with Qt. One test also writes an SVG through the window's export path, using an App
 * with a headless QtPlatform, and checks both SVGs the same way.
 */
#include "app/app_state.h"
#include "app/files/image_export.h"
#include "app/files/open_document.h"
#include "io/document.h"
#include "model/timebase.h"
#include "platform/qt/qt_platform.h"
#include "render/catalogue_sheet.h"
#include "render/png_export.h"
#include "render/theme.h"
#include "support/language_scope.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;

// A folder of its own for every test's images.
class ExportCommandTest : public ::testing::Test {
protected:
    fs::path folder;
    test::LanguageScope english{English};

    void SetUp() override {
        // The process id keeps separate runs of the binary apart and the test name keeps tests
        // apart, so parallel runs never share files.
        folder = fs::temp_directory_path() /
                 ("kestrovale-export-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    // Removes the folder with everything the test wrote.
    void TearDown() override { fs::remove_all(folder); }

    std::string output(const std::string& name) const { return (folder / name).string(); }
};

// Collects the .kesv files in the examples folder. Sorting fixes their order, since a directory's
// listing order is unspecified, so front() names the same example on every run.
std::vector<fs::path> examples() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(KESTROVALE_EXAMPLES))
        if (entry.path().extension() == ".kesv") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The size the bounds of the file's circuit give, with values shown.
QSize expectedSize(const fs::path& file) {
    std::string bytes;
    // A false result is expected here for a file that reads without error.
    EXPECT_FALSE(readDocumentFile(file.string(), bytes));
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    EXPECT_TRUE(document);
    // true asks for the frame with values shown, matching what the exporter draws.
    const std::optional<ExportFrame> frame = circuitExportFrame(document->circuit.elements, true);
    EXPECT_TRUE(frame);
    return {frame->width, frame->height};
}

// Each example is exported in two themes with two symbol sets, four images per example.
TEST_F(ExportCommandTest, EveryExampleInEveryThemeAndStandardHasTheSizeOfItsBounds) {
    ASSERT_FALSE(examples().empty());
    for (const fs::path& example : examples()) {
        const QSize size = expectedSize(example);
        for (const char* theme : {"light", "dark"})
            for (const char* symbols : {"iec", "ansi"}) {
                const std::string out = output(example.stem().string() + theme + symbols + ".png");
                const auto result = test::runCli({"export-png", example.string(), out, "--theme", theme, "--symbols", symbols});
                ASSERT_EQ(result.exitCode, 0) << example << ' ' << result.err;
                const QImage image(QString::fromStdString(out));
                EXPECT_EQ(image.size(), size) << example;
                // Selects the palette of the theme just exported, so its background colour can be
                // compared with the image's corner.
                setPalette(std::string(theme) == "dark");
                const Color b = palette().canvasBackground;
                // The top-left pixel lies in the margin, so it must be the theme's background.
                EXPECT_EQ(image.pixelColor(0, 0), QColor::fromRgbF(b.r, b.g, b.b)) << theme;
            }
    }
    // Puts the light palette back for tests that run later.
    setPalette(false);
}

TEST_F(ExportCommandTest, SimulatingFirstChangesThePicture) {
    const fs::path example = examples().front();
    const std::string before = output("before.png"), after = output("after.png");
    ASSERT_EQ(test::runCli({"export-png", example.string(), before}).exitCode, 0);
    // "20m" is read with an SI prefix as 0.02, so the circuit is simulated before drawing and the
    // picture must differ from the one drawn at the start.
    const auto result = test::runCli({"export-png", example.string(), after, "--after", "20m"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(QImage(QString::fromStdString(before)), QImage(QString::fromStdString(after)));
}

// The inverting amplifier's output probe writes its reading above its far end, at the circuit's
// right edge: the margin round the image stays clear of it.
TEST_F(ExportCommandTest, ProbeTextsAreInsideTheImage) {
    const std::string out = output("amplifier.png");
    const auto result =
        test::runCli({"export-png", KESTROVALE_EXAMPLES "/inverting_amplifier.kesv", out, "--after", "1.2m"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    const QRgb background = image.pixel(0, 0);
    // Half the export margin, in pixels: the strip of this width along the right edge must be pure
    // background.
    const int margin = int(exportMargin * exportPixelsPerUnit) / 2;
    for (int x = image.width() - margin; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) ASSERT_EQ(image.pixel(x, y), background) << x << ", " << y;
}

// The SVG's size in CSS pixels (QSvgGenerator writes millimetres at 96 per inch) and the names
// of the elements it holds.
struct SvgSummary {
    // wellFormed stays false unless reading reaches the end without an XML error. elements counts
    // start tags by local name.
    bool wellFormed = false;
    double width = 0, height = 0;
    std::map<QString, int> elements;
};

// Converts millimetres to CSS pixels; for example, 25.4 mm becomes 96 px. A plain number is taken
// as pixels already.
double svgLength(QStringView text) {
    return text.endsWith(u"mm") ? text.chopped(2).toDouble() * 96 / 25.4 : text.toDouble();
}

// A file that cannot be opened yields the default summary, which is not well formed.
SvgSummary readSvg(const std::string& path) {
    QFile file(QString::fromStdString(path));
    SvgSummary summary;
    if (!file.open(QIODevice::ReadOnly)) return summary;
    QXmlStreamReader xml(&file);
    // Stops at the first invalid token or at the end of the document; hasError below tells the two
    // apart.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement()) continue;
        ++summary.elements[xml.name().toString()];
        if (xml.name() == u"svg") {
            summary.width = svgLength(xml.attributes().value("width"));
            summary.height = svgLength(xml.attributes().value("height"));
        }
    }
    summary.wellFormed = !xml.hasError();
    return summary;
}

// Exports in the dark theme and in Slovak. A tolerance of half a pixel covers the rounding of
// millimetre sizes, and at least one text element shows that labels stay as text rather than being
// drawn as outlines.
TEST_F(ExportCommandTest, EverySvgIsXmlOfTheImagesSizeWithTextAsText) {
    for (const fs::path& example : examples()) {
        const std::string out = output(example.stem().string() + ".svg");
        const auto result = test::runCli({"export-svg", example.string(), out, "--theme", "dark", "--lang", "sk"});
        ASSERT_EQ(result.exitCode, 0) << example << ' ' << result.err;
        SvgSummary svg = readSvg(out);
        EXPECT_TRUE(svg.wellFormed) << example;
        const QSize size = expectedSize(example);
        EXPECT_NEAR(svg.width, size.width(), 0.5) << example;
        EXPECT_NEAR(svg.height, size.height(), 0.5) << example;
        EXPECT_GT(svg.elements["text"], 0) << example;
        EXPECT_GT(svg.elements["path"] + svg.elements["polyline"], 0) << example;
    }
}

// The title of an SVG file, or an empty string when it holds none.
QString svgTitle(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    // Keeps reading through non-element tokens until the end or an error, and returns the text of
    // the first title element found.
    while (xml.readNextStartElement() || (!xml.atEnd() && !xml.hasError()))
        if (xml.isStartElement() && xml.name() == u"title") return xml.readElementText();
    return {};
}

bool xmllintInstalled() {
    // command -v exits with 0 only when the program is found on the path.
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

// A circuit file named as markup, whose designator and note hold markup and characters XML
// cannot hold (controls, NUL, U+FFFE): the SVG of the command line and the one the window's
// export writes under a name of the same kind are both XML that a parser reads to its end.
TEST_F(ExportCommandTest, SvgOfHostileNamesAndTextsIsXml) {
    // The name carries all of XML's special characters, and it must come back unchanged as the SVG
    // title.
    const std::string name = "RC & RL <filters> \"1\"";
    const std::string circuit = output(name + ".kesv");
    // The literal is split after \x02 because otherwise the hex escape would take in the digit b.
    // sizeof keeps the embedded NUL, which a C string would cut off.
    constexpr char note[] = "TEXT 0 3 0 0 0 0 2 \"\" text=\"a\x02"
                            "b\0c & <d> ]]> \xEF\xBF\xBE\" size=1\n";
    std::ofstream(circuit, std::ios::binary) << "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R\x01<&>\\\"1\" r=1000\n"
                                             << std::string(note, sizeof note - 1);
    const std::string viaCommand = output("command.svg");
    const auto result = test::runCli({"export-svg", circuit, viaCommand});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    App app;
    // An empty callback and headless mode let the platform write images without a visible window.
    QtPlatform platform([] {});
    platform.headless = true;
    app.platform = &platform;
    ASSERT_TRUE(openDocumentFile(app, circuit));
    // The window's file name also holds a control character.
    const std::string viaWindow = output(name + "\x01.svg");
    // The window's export is expected to return false when it succeeds, as the command-line path
    // does.
    ASSERT_FALSE(app.platform->writeImage(*circuitPicture(app), viaWindow, ImageFormat::Svg));

    for (const std::string& svg : {viaCommand, viaWindow}) {
        EXPECT_TRUE(readSvg(svg).wellFormed) << svg;
        EXPECT_EQ(svgTitle(svg).toStdString(), name) << svg;
        if (xmllintInstalled()) {
            EXPECT_EQ(std::system(("xmllint --noout " + test::shellQuote(svg)).c_str()), 0) << svg;
        }
    }
    if (!xmllintInstalled()) std::cout << "xmllint is not installed; ./test.sh installs it\n";
}

// One page whose media box is the image's size at 96 pixels per inch.
TEST_F(ExportCommandTest, PdfIsOnePageOfTheImagesSize) {
    // A PDF media box is in points, 72 per inch, so a size in 96-per-inch pixels is multiplied by
    // 72/96 = 0.75; the tolerance of one point covers rounding.
    const fs::path example = KESTROVALE_EXAMPLES "/rc_charging.kesv";
    const std::string out = output("rc.pdf");
    const auto result = test::runCli({"export-pdf", example.string(), out, "--after", "5m"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QByteArray pdf = QByteArray::fromStdString(test::readFile(out));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // [^s] excludes /Pages, the page tree, so only page objects are counted.
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    // Latin-1 maps each byte to one character, so binary streams in the PDF cannot upset the
    // search.
    EXPECT_EQ(QString::fromLatin1(pdf).count(page), 1);
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)")).match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    const QSize size = expectedSize(example);
    EXPECT_NEAR(box.captured(1).toDouble(), size.width() * 0.75, 1);
    EXPECT_NEAR(box.captured(2).toDouble(), size.height() * 0.75, 1);
}

TEST_F(ExportCommandTest, FailedVectorExportLeavesNoFile) {
    for (const char* command : {"export-svg", "export-pdf"}) {
        // command + 7 skips "export-", leaving "svg" or "pdf" as the output extension.
        const std::string empty = output("empty.kesv"), out = output(std::string("empty.") + (command + 7));
        // A file holding only the header is an empty circuit, which has nothing to export.
        std::ofstream(empty) << "Kestrovale 1\n";
        EXPECT_EQ(test::runCli({command, empty, out}).exitCode, 1) << command;
        EXPECT_FALSE(fs::exists(out)) << command;
        // An output path inside a folder that does not exist also fails with 1 rather than as a
        // usage error.
        EXPECT_EQ(test::runCli({command, KESTROVALE_EXAMPLES "/rc_charging.kesv", output("no/such/folder/x")}).exitCode, 1);
    }
}

TEST_F(ExportCommandTest, CatalogueSheetHasTheSizeOfItsCells) {
    const std::string out = output("catalogue.png");
    // The catalogue takes no circuit file; its size comes from the catalogue sheet's bounds alone.
    const auto result = test::runCli({"export-catalogue", out, "--symbols", "ansi", "--lang", "sk"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ExportFrame frame = exportFrameFor(buildCatalogueSheet().bounds);
    EXPECT_EQ(QImage(QString::fromStdString(out)).size(), QSize(frame.width, frame.height));
}

TEST_F(ExportCommandTest, EmptyCircuitWritesNoImage) {
    const std::string empty = output("empty.kesv"), out = output("empty.png");
    std::ofstream(empty) << "Kestrovale 1\n";
    const auto result = test::runCli({"export-png", empty, out});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ExportCommandTest, TheInputIsNeverTheOutput) {
    const std::string circuit = output("c.kesv");
    fs::copy_file(KESTROVALE_EXAMPLES "/rc_charging.kesv", circuit);
    // The output names the input through an extra "." segment, so the two paths are spelled
    // differently but name the same file. The command must refuse it and leave the input intact.
    const auto result = test::runCli({"export-png", circuit, (folder / "." / "c.kesv").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("is the input file"), std::string::npos) << result.err;
    EXPECT_EQ(test::readFile(circuit), test::readFile(KESTROVALE_EXAMPLES "/rc_charging.kesv"));
}

// An image written to a device lands there, as any program's output would, and the device stays:
// a copy of the null device made in the test's folder, so that nothing of the system's is at stake.
TEST_F(ExportCommandTest, AnImageWrittenToADeviceLeavesTheDeviceInPlace) {
    const std::string null = output("mynull");
    // Making a device node usually needs privileges, so the test is skipped where that is refused.
    if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "no devices can be made here";
    const auto result = test::runCli({"export-png", KESTROVALE_EXAMPLES "/rc_charging.kesv", null});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    struct stat info {};
    ASSERT_EQ(::stat(null.c_str(), &info), 0);
    // The path must still be a character device, not replaced by a regular file holding the image.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Today's picture stays whole when tomorrow's cannot be written, as on a full disk.
TEST_F(ExportCommandTest, AFailedExportKeepsThePictureThatWasThere) {
    const std::string out = output("rc.png");
    std::ofstream(out) << "the old picture";
    // These shell commands limit files to one block and ignore the signal that the limit would
    // otherwise send, so the write fails with "File too large" instead of killing the process.
    const auto result =
        test::runCli({"export-png", KESTROVALE_EXAMPLES "/rc_charging.kesv", out, "--lang", "sk"}, "",
                     "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(result.exitCode, 1);
    // The message is in Slovak because of --lang sk, followed by the path and the system's error
    // text.
    EXPECT_EQ(result.err, "kestrovale-cli: Export obrázka zlyhal. " + out + ": File too large\n");
    EXPECT_EQ(test::readFile(out), "the old picture");
    // Only the old file remains, so nothing partly written is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

struct UsageCase {
    std::vector<std::string> arguments;
};

class ExportUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ExportUsageTest, BadArgumentsAreUsageErrors) {
    const auto result = test::runCli(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(result.err.empty());
}

// In order: no output path, an unknown theme, an unreadable --after value, --after with the
// catalogue, --symbols with no value, a missing input file, an SVG with no output and an unknown
// symbol set. Each must exit with 2 and print a message.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ExportUsageTest,
    ::testing::Values(UsageCase{{"export-png", "a.kesv"}}, UsageCase{{"export-png", "a.kesv", "b.png", "--theme", "blue"}},
                      UsageCase{{"export-png", "a.kesv", "b.png", "--after", "soon"}},
                      UsageCase{{"export-catalogue", "c.png", "--after", "1"}},
                      UsageCase{{"export-catalogue", "c.png", "--symbols"}},
                      UsageCase{{"export-png", "/nonexistent/a.kesv", "b.png"}},
                      UsageCase{{"export-svg", "a.kesv"}}, UsageCase{{"export-pdf", "a.kesv", "b.pdf", "--symbols", "din"}}));

} // namespace
} // namespace kestrovale
