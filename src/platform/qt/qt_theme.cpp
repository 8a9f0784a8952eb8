#include "platform/qt/qt_theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace kestrovale {

SystemTheme systemTheme() {
    // Without a widget style there is nothing to tell a platform accent from, so none is taken.
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    const QPalette application = QGuiApplication::palette();
    return themeFromPalettes(application, widgets ? QApplication::style()->standardPalette() : application);
}

SystemTheme themeFromPalettes(const QPalette& application, const QPalette& styleDefault) {
    SystemTheme theme{.dark = application.color(QPalette::Window).lightnessF() < 0.5};
    const QColor highlight = application.color(QPalette::Highlight);
    if (highlight != styleDefault.color(QPalette::Highlight))
        theme.accent = Color{float(highlight.redF()), float(highlight.greenF()), float(highlight.blueF())};
    return theme;
}

} // namespace kestrovale
