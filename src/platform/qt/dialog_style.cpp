/*
 * Gives the Qt dialogs the program's look and life cycle. makeOwnedWindow ties a dialog's closing
 * to a callback, reactivation of its owner and deferred deletion. applyDialogColours maps the
 * theme palette onto Qt palette roles. The remaining helpers create scroll areas, band parents and
 * plain-text labels at places taken from the window models.
 */
#include "platform/qt/dialog_style.h"

#include "render/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>

namespace kestrovale {

namespace {

QColor qtColour(Color c) {
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

} // namespace

void makeOwnedWindow(QDialog* dialog, QWidget* owner, std::function<void()> closed) {
    dialog->setWindowModality(Qt::NonModal);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The dialog is the context object, so the slot goes away with it. finished fires for accept,
    // reject and done alike. deleteLater defers the deletion to the event loop, because the dialog
    // is still emitting its signal here.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, owner, closed = std::move(closed)] {
        closed();
        if (owner) owner->activateWindow();
        dialog->deleteLater();
    });
}

QFont dialogFont(int pixels, bool semibold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Clamped to at least 1 because QFont::setPixelSize ignores a size of zero or less.
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    return font;
}

void applyDialogColours(QWidget* window) {
    const Palette& p = palette();
    QPalette colours = window->palette();
    const auto set = [&](QPalette::ColorRole role, Color c) { colours.setColor(role, qtColour(c)); };
    set(QPalette::Window, p.panelBackground);
    set(QPalette::WindowText, p.textPrimary);
    set(QPalette::Base, p.fieldBackground);
    set(QPalette::AlternateBase, p.panelBackground);
    set(QPalette::Text, p.textPrimary);
    set(QPalette::PlaceholderText, p.textSecondary);
    set(QPalette::Button, p.buttonFace);
    set(QPalette::ButtonText, p.textPrimary);
    set(QPalette::Light, p.buttonHover);
    set(QPalette::Midlight, p.buttonHover);
    set(QPalette::Mid, p.border);
    set(QPalette::Dark, p.border);
    set(QPalette::Highlight, p.accent);
    set(QPalette::HighlightedText, p.onAccent);
    set(QPalette::ToolTipBase, p.tooltipBackground);
    set(QPalette::ToolTipText, p.textPrimary);
    // These run after the role loop because set writes a role for every colour group. Coming
    // later, they override only the Disabled group, greying disabled labels, fields and buttons.
    colours.setColor(QPalette::Disabled, QPalette::WindowText, qtColour(p.textSecondary));
    colours.setColor(QPalette::Disabled, QPalette::Text, qtColour(p.textSecondary));
    colours.setColor(QPalette::Disabled, QPalette::ButtonText, qtColour(p.textSecondary));
    window->setPalette(colours);
    window->setAutoFillBackground(true);
    // The widget style draws the outlines of fields, lists and boxes a shade darker than the
    // window colour, which vanishes on a dark panel: the controls take their outlines from a
    // lighter colour of their own. None of them fills its background with it.
    QPalette controls = colours;
    controls.setColor(QPalette::Window, qtColour(darkTheme() ? p.textSecondary : p.panelBackground));
    // Reaches only the children existing at this call; controls created afterwards keep the
    // window's palette unless this runs again.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QAbstractScrollArea*>(child) ||
            qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractButton*>(child))
            child->setPalette(controls);
}

QScrollArea* plainScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setBackgroundRole(QPalette::Window);
    return area;
}

// When the band scrolls, e.g. viewport 300 and bottom 500, this makes a scroll area 300 tall at
// the window's top left. It holds a 500-tall inner widget, so controls placed there at band
// coordinates scroll with it.
QWidget* bandParent(QWidget* window, const ScrollBand& band, int width) {
    if (!band.scrolls()) return window;
    QScrollArea* area = plainScrollArea(window);
    area->setGeometry(0, 0, width, band.viewport);
    auto* inside = new QWidget;
    inside->resize(width, band.bottom);
    area->setWidget(inside);
    return inside;
}

void setTextColour(QLabel* label, Color colour) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, qtColour(colour));
    label->setPalette(colours);
}

QLabel* staticText(QWidget* parent, const std::string& text, const DialogRect& place,
                   Qt::Alignment alignment) {
    auto* label = new QLabel(qtText(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setGeometry(qtRect(place));
    return label;
}

} // namespace kestrovale
