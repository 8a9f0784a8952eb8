#include "platform/qt/qt_theme.h"

#include <QGuiApplication>
#include <QPalette>

namespace kestrovale {

SystemTheme systemTheme() {
    const QPalette palette = QGuiApplication::palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor highlight = palette.color(QPalette::Highlight);
    return {.dark = window.lightnessF() < 0.5,
            .accent = Color{float(highlight.redF()), float(highlight.greenF()), float(highlight.blueF()), 1}};
}

} // namespace kestrovale
