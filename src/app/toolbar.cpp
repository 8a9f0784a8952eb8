/*
 * Paints the toolbar band as a flat panel fill, with its bottom border drawn half a pixel up so
 * the line sits on the band's last pixel row.
 */
#include "app/toolbar.h"

#include "app/app_state.h"
#include "render/gfx.h"
#include "render/theme.h"

namespace kestrovale {

void paintToolbar(App& app, Gfx& gfx) {
    const FloatRect& r = app.areas.toolbar;
    gfx.drawRoundRect(r, 0, palette().panelBackground, 0, true);
    gfx.drawLine({r.left, r.bottom - 0.5f}, {r.right, r.bottom - 0.5f}, palette().border, 1);
}

} // namespace kestrovale
