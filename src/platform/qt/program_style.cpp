/*
 * Wraps the platform's widget style in a proxy and installs it for the whole application. Only two
 * things change: the hint that puts icons on dialog buttons, and the painting of menu separator
 * items. Every other request falls through to the base style unchanged.
 */
#include "platform/qt/program_style.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace kestrovale {

namespace {

class ProgramStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        // Zero answers no to this boolean hint, so dialog button boxes show text only.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    // The separator takes the menu palette's Mid colour; styles shade the window colour instead,
    // which vanishes on a dark menu.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->menuItemType != QStyleOptionMenuItem::Separator)
            return QProxyStyle::drawControl(element, option, painter, widget);
        // The whole item rect is filled first, because the base style is never called for a
        // separator.
        painter->fillRect(option->rect, option->palette.window());
        const QRect& r = option->rect;
        // The inset equals the item's height, so a 9-pixel-tall separator stops 9 pixels short of
        // each side, on its middle row.
        const int y = r.top() + r.height() / 2, inset = r.height();
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Mid), 1));
        painter->drawLine(r.left() + inset, y, r.right() - inset, y);
        painter->restore();
    }
};

} // namespace

void installProgramStyle() {
    // QApplication takes ownership of the style object.
    QApplication::setStyle(new ProgramStyle);
}

} // namespace kestrovale
