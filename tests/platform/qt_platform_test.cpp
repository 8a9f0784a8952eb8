/*
 * Tests for integer settings, the round trip of saved preferences, PNG writing that keeps the old
 * file on failure, and the headless self-check screenshot. Note that the two writers report
 * differently: writePng returns true when it fails, while writeWindow returns true when it
 * succeeds. The screenshot test builds a whole App on a headless platform, lays it out at 1440 ×
 * 900 in the dark palette, and samples pixels of the written image.
 */
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/self_check_writer.h"

#include "app/app_state.h"
#include "app/files/open_document.h"
#include "app/layout.h"
#include "render/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace kestrovale {
namespace {

TEST(QtSettingsStore, ReadsBackIntegersAndNothingElse) {
    QTemporaryDir folder;
    const QString file = folder.filePath("prefs.ini");
    {
        QtSettingsStore store(file);
        // A missing key reads as nullopt, not as 0.
        EXPECT_EQ(store.read("Theme"), std::nullopt);
        store.write("Theme", 2);
        store.write("Language", 0);
        // A text value written straight through QSettings checks that read refuses anything that
        // is not an integer.
        QSettings(file, QSettings::IniFormat).setValue("Mode", "extended");
    }
    QtSettingsStore again(file);
    EXPECT_EQ(again.read("Theme"), 2);
    EXPECT_EQ(again.read("Language"), 0);
    // A value that cannot be read as an integer is reported as missing.
    EXPECT_EQ(again.read("Mode"), std::nullopt);
}

TEST(QtSettingsStore, PreferencesSurviveARestart) {
    QTemporaryDir folder;
    const QString file = folder.filePath("prefs.ini");
    Settings chosen;
    chosen.language = 0;
    chosen.theme = 1;
    chosen.wireColours = 2;
    // Every field is set away from what is likely its default, so a field that fails to load would
    // show up as a mismatch.
    chosen.iecSymbols = false;
    {
        QtSettingsStore store(file);
        saveSettings(chosen, store);
    }
    QtSettingsStore store(file);
    EXPECT_EQ(loadSettings(store, false), chosen);
}

// A platform that shows no dialogs, so App code can run without user interaction.
class HeadlessPlatform : public QtPlatform {
public:
    HeadlessPlatform() : QtPlatform([] {}) { headless = true; }
};

// An export that fails leaves the image it would have replaced as it was, and nothing beside it.
TEST(PngFiles, AFailedWriteKeepsTheOldImage) {
    QTemporaryDir folder;
    const QString path = folder.filePath("circuit.png");
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    ASSERT_FALSE(writePng(image, path.toStdString())); // no failure
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray old = written.readAll();
    written.close();
    // An empty image cannot be encoded. The write fails, the old bytes stay in place, and no
    // temporary file is left in the folder.
    EXPECT_TRUE(writePng(QImage(), path.toStdString())); // nothing to encode
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"circuit.png"});
    // A path whose folder does not exist also counts as a failure.
    EXPECT_TRUE(writePng(image, folder.filePath("no/such/folder.png").toStdString()));
}

TEST(SelfCheckPictures, WindowIsPaintedAtTheClientSize) {
    HeadlessPlatform platform;
    App app;
    app.platform = &platform;
    app.clientWidth = 1440;
    app.clientHeight = 900;
    layoutWindow(app);
    setPalette(true);
    loadDocumentText(app, emptyCircuitText, "");
    QTemporaryDir folder;
    const std::string path = folder.filePath("window.png").toStdString();
    QtScreenshotWriter writer;
    ASSERT_TRUE(writer.writeWindow(app, path));
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(1440, 900));
    // Each colour channel must match within 0.01, roughly two or three steps on an 8-bit scale, to
    // allow for rounding in the PNG.
    const auto near = [&](int x, int y, Color expected) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.redF() - expected.r) < 0.01 && std::abs(c.greenF() - expected.g) < 0.01 &&
               std::abs(c.blueF() - expected.b) < 0.01;
    };
    EXPECT_TRUE(near(700, 20, palette().panelBackground)); // toolbar
    // The toolbar holds its buttons: menu labels and icons in the text colour, not an empty band.
    int ink = 0;
    // Counts pixels in the text colour across rows 8 to 39 of the toolbar. More than 300 means
    // labels and icons were actually painted.
    for (int y = 8; y < 40; ++y)
        for (int x = 0; x < 1440; ++x)
            ink += near(x, y, palette().textPrimary) ? 1 : 0;
    EXPECT_GT(ink, 300);
    EXPECT_TRUE(near(1430, 100, palette().canvasBackground)); // canvas, between grid dots
    EXPECT_TRUE(near(100, 898, palette().panelBackground)); // status bar, below its text
    // Here false means failure, the opposite of writePng's convention.
    EXPECT_FALSE(writer.writeWindow(app, folder.filePath("missing/folder/window.png").toStdString()));
    setPalette(false);
}

} // namespace
} // namespace kestrovale
