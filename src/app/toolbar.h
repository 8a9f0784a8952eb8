#pragma once

namespace kestrovale {

struct App;
class Gfx;

// The toolbar band along the top of the window.
void paintToolbar(App& app, Gfx& gfx);

} // namespace kestrovale
