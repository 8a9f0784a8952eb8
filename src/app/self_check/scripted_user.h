#pragma once
// A user played by a script: palette choices, clicks, drags and keys at grid points of the
// canvas, sent through the window's own input routing. The self-check builds circuits with it,
// and so do the tests.

#include "app/commands.h"
#include "app/window.h"
#include "model/geometry.h"

namespace kestrovale {

struct App;

class ScriptedUser {
  public:
    explicit ScriptedUser(App& app) : app(app) {}

    // Chooses a component in the palette, scrolling it into view first. False when the mode
    // does not offer it.
    bool pick(int kind);
    void click(IntPoint grid, PressKind kind = {});
    void doubleClick(IntPoint grid);
    // Press at `from`, move half way and on to `to`, release there.
    void drag(IntPoint from, IntPoint to);
    void press(IntPoint grid, PressKind kind = {});
    void moveTo(IntPoint grid);
    void release();
    // A key pressed and let go.
    void key(Key key, KeyModifiers modifiers = {});
    void rightClick(IntPoint grid);

    // The client pixel of a grid point in the current view.
    FloatPoint pixel(IntPoint grid) const;

  private:
    App& app;
};

} // namespace kestrovale
