/*
 * Builds a pop-up QMenu from the program's menu model and reads back the command the user chose.
 * menuFromModel gives the top menu a palette made from the theme and the toolbar label font scaled
 * to the parent's density, then addItems walks the model recursively, copying palette and font
 * into each submenu it makes. Each command item carries its id as the action's data, which
 * chosenCommand reads after exec returns.
 */
#include "platform/qt/qt_menu.h"

#include "app/surfaces/toolbar.h"
#include "platform/qt/dialog_style.h"
#include "platform/qt/qt_gfx.h"
#include "render/theme.h"

#include <QPalette>

namespace kestrovale {

namespace {

// Menu texts carry no mnemonics; a file name with "&" must show it.
QString menuText(const std::string& text) {
    // Qt reads a single "&" as a mnemonic marker and hides it; doubled it shows once, so "R&D.kv"
    // shows as written.
    return QString::fromStdString(text).replace('&', "&&");
}

void addItems(QMenu& target, const Menu& menu) {
    for (const MenuItem& item : menu) {
        if (item.isSeparator()) {
            target.addSeparator();
        } else if (!item.submenu.empty() || item.id == 0) {
            QMenu* sub = target.addMenu(menuText(item.text));
            // A pop-up window takes no colours or font from its parent.
            sub->setPalette(target.palette());
            sub->setFont(target.font());
            addItems(*sub, item.submenu);
            sub->setEnabled(!item.disabled);
        } else {
            QAction* action = target.addAction(menuText(item.text));
            action->setData(item.id);
            // Only a checked item is made checkable, so an unchecked one has no check box drawn at
            // all.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(!item.disabled);
        }
    }
}

QPalette themePalette() {
    const Palette& p = palette();
    QPalette colours;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        colours.setColor(role, toQColor(p.panelBackground));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, toQColor(p.textPrimary));
    colours.setColor(QPalette::Highlight, toQColor(p.accent));
    colours.setColor(QPalette::HighlightedText, toQColor(p.onAccent));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, toQColor(withAlpha(p.textSecondary, 0.6f)));
    colours.setColor(QPalette::Light, toQColor(p.border));
    colours.setColor(QPalette::Dark, toQColor(p.border));
    // The separators: the border colour is too faint on a dark menu.
    colours.setColor(QPalette::Mid, toQColor(withAlpha(p.textSecondary, 0.45f)));
    return colours;
}

} // namespace

std::unique_ptr<QMenu> menuFromModel(const Menu& menu, QWidget* parent) {
    auto shown = std::make_unique<QMenu>(parent);
    shown->setPalette(themePalette());
    // The size of the toolbar's labels, at the window's density.
    const float uiScale = parent ? float(parent->logicalDpiX()) / 96.0f : 1.0f;
    shown->setFont(dialogFont(scaledPixels(toolbarLabelSize, uiScale)));
    addItems(*shown, menu);
    return shown;
}

// A dismissed menu's exec gives a null action, which reads as 0.
int chosenCommand(const QAction* action) {
    return action ? action->data().toInt() : 0;
}

} // namespace kestrovale
