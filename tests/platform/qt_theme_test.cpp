/*
 * Tests how the Qt theme is read from the system. themeFromPalettes compares the application
 * palette with the style's standard palette: the window colour decides dark or light, and the
 * highlight counts as an accent only when it differs from the style's own. The offscreen test
 * process must report no accent at all.
 */
#include "platform/qt/qt_theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace kestrovale {
namespace {

// Starts from the style's palette and changes only the window and highlight colours, so each case
// differs from the style in just those two.
QPalette paletteOf(QColor window, QColor highlight) {
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Highlight, highlight);
    return p;
}

TEST(QtTheme, TheStylesOwnHighlightIsNoAccent) {
    const QPalette style = QApplication::style()->standardPalette();
    const QColor styleHighlight = style.color(QPalette::Highlight);
    const struct {
        const char* what;
        QPalette application;
        bool dark;
        std::optional<Color> accent;
    } cases[] = {
        {"the style's palette", style, false, std::nullopt},
        {"a dark window, the style's highlight", paletteOf(QColor(30, 30, 30), styleHighlight), true,
         std::nullopt},
        {"a platform accent", paletteOf(QColor(240, 240, 240), QColor(255, 136, 0)), false, rgb(0xFF8800)},
    };
    for (const auto& c : cases) {
        const SystemTheme theme = themeFromPalettes(c.application, style);
        EXPECT_EQ(theme.dark, c.dark) << c.what;
        ASSERT_EQ(theme.accent.has_value(), c.accent.has_value()) << c.what;
        if (c.accent) {
            // The accent's channels are floats converted from 8-bit values, so they are compared
            // within 1e-4.
            EXPECT_NEAR(theme.accent->r, c.accent->r, 1e-4f) << c.what;
            EXPECT_NEAR(theme.accent->g, c.accent->g, 1e-4f) << c.what;
            EXPECT_NEAR(theme.accent->b, c.accent->b, 1e-4f) << c.what;
        }
    }
}

// This test process runs offscreen, where no platform supplies an accent.
TEST(QtTheme, OffscreenPlatformKeepsTheDefaultBlue) { EXPECT_FALSE(systemTheme().accent.has_value()); }

} // namespace
} // namespace kestrovale
