#pragma once
// A pop-up QMenu made from a menu model: texts (the shortcut after the tab shows at the right),
// checks, disabled items, separators and submenus; each command item carries its id.

#include "platform/platform.h"

#include <QMenu>

#include <memory>

namespace kestrovale {

// The menu in the colours of the program's theme, so that it is dark in the dark theme too.
std::unique_ptr<QMenu> menuFromModel(const Menu& menu, QWidget* parent);

// The id a chosen action carries; 0 for none.
int chosenCommand(const QAction* action);

} // namespace kestrovale
