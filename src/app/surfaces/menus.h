#pragma once
// The pull-down menus of the toolbar's menu buttons and the context menus of the canvas and the
// views of results, as models built afresh at each opening so that their checks, disabled items
// and language are current. The platform shows a model and hands back the chosen command.

#include "platform/platform.h"

namespace kestrovale {

struct App;

enum MenuNumber { MenuFile = 900, MenuEdit = 901, MenuView = 902, MenuSimulation = 903, MenuHelp = 904 };

// The menu a toolbar menu button opens; empty for an unknown number.
Menu buildMenu(App& app, int menuNumber);

// Shows the menu at a client point and runs the chosen command once the menu has closed.
void showMenuAt(App& app, const Menu& menu, float x, float y);

// The right click on the canvas at (x, y): an element not yet selected becomes the selection,
// then the menu offers what applies to the selection, or canvas-wide commands on empty canvas.
Menu canvasContextMenu(App& app, int x, int y);
void showCanvasContextMenu(App& app, int x, int y);

// The right click in the Waveforms view below its header.
Menu waveformsContextMenu(const App& app);
void showWaveformsContextMenu(App& app, int x, int y);

// The right click in the frequency response's view below the toolbar: computing, the input and
// the range of the sweep, its table and picture.
Menu responseContextMenu(const App& app);
void showResponseContextMenu(App& app, int x, int y);

// The right click on the oscilloscope strip.
Menu scopeContextMenu();
void showScopeContextMenu(App& app, int x, int y);

} // namespace kestrovale
