#include "platform/qt/qt_menu.h"

namespace kestrovale {

namespace {

// Menu texts carry no mnemonics; a file name with "&" must show it.
QString menuText(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }

void addItems(QMenu& target, const Menu& menu) {
    for (const MenuItem& item : menu) {
        if (item.isSeparator()) {
            target.addSeparator();
        } else if (!item.submenu.empty() || item.id == 0) {
            QMenu* sub = target.addMenu(menuText(item.text));
            addItems(*sub, item.submenu);
            sub->setEnabled(!item.disabled);
        } else {
            QAction* action = target.addAction(menuText(item.text));
            action->setData(item.id);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(!item.disabled);
        }
    }
}

} // namespace

std::unique_ptr<QMenu> menuFromModel(const Menu& menu, QWidget* parent) {
    auto shown = std::make_unique<QMenu>(parent);
    addItems(*shown, menu);
    return shown;
}

int chosenCommand(const QAction* action) { return action ? action->data().toInt() : 0; }

} // namespace kestrovale
