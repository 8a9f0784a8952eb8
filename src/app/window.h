#pragma once
// The main window without the platform: painting the whole client area in order, and routing
// the mouse and the keys to the areas they land in. The backend translates its events into
// these calls.

namespace kestrovale {

struct App;
class Gfx;

enum class MouseButton { Right, Middle };
enum class CursorShape { Arrow, Cross, Hand, Move };
enum class WindowKey { Space, F5, Home, Escape };

void paintWindow(App& app, Gfx& gfx);

// Left button, single or double click.
void windowPress(App& app, int x, int y, bool doubleClick);
void windowMove(App& app, int x, int y);
void windowButtonDown(App& app, MouseButton button, int x, int y);
void windowButtonUp(App& app, MouseButton button);
// `delta` in wheel units, 120 per notch; each call counts as one notch.
void windowWheel(App& app, int x, int y, int delta);
void windowLeave(App& app);
CursorShape cursorAt(App& app, int x, int y);
void windowKey(App& app, WindowKey key, bool ctrl);

// Starts or pauses the simulation; starting clears a previous error.
void toggleRun(App& app);

} // namespace kestrovale
