#pragma once
// The main window without the platform: painting the whole client area in order, and routing
// the mouse to the areas it lands in (keys go to onKeyDown). The backend translates its events
// into these calls.

namespace kestrovale {

struct App;
class Gfx;

enum class MouseButton { Right, Middle };
enum class CursorShape { Arrow, Cross, Hand, Move };

// How the left button went down: the keys held and whether it was the second click of two.
struct PressKind {
    bool doubleClick = false;
    bool ctrl = false;
    bool shift = false;
};

void paintWindow(App& app, Gfx& gfx);

void windowPress(App& app, int x, int y, PressKind kind = {});
void windowMove(App& app, int x, int y);
// The left button released.
void windowRelease(App& app);
void windowButtonDown(App& app, MouseButton button, int x, int y);
// A right click is judged where the button comes up.
void windowButtonUp(App& app, MouseButton button, int x, int y);
// `delta` in wheel units, 120 per notch; each call counts as one notch.
void windowWheel(App& app, int x, int y, int delta);
void windowLeave(App& app);
CursorShape cursorAt(App& app, int x, int y);

} // namespace kestrovale
