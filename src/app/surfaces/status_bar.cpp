#include "app/surfaces/status_bar.h"

#include "app/app_state.h"
#include "app/status_message.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>

namespace kestrovale {

namespace {

constexpr float statusTextSize = 12.5f;

Color toneColor(StatusTone tone) {
    switch (tone) {
    case StatusTone::Secondary: return palette().textSecondary;
    case StatusTone::Danger: return palette().danger;
    default: return palette().textPrimary;
    }
}

std::string zoomText(const App& app) {
    return "Zoom: " + formatFixed(app.view.scale / (referenceViewScale * app.uiScale) * 100, 0) + " %";
}

// How a view of results is used, or null on the schematic.
const char* resultsHint(const App& app) {
    if (app.waveformsOpen)
        return pick("Click = cursor · wheel = zoom time · Ctrl+wheel = zoom vertical · right drag = pan · "
                    "right click = menu · Esc = schematic",
                    "Klik = kurzor · koliesko = zoom času · Ctrl+koliesko = zoom zvislej osi · pravé "
                    "ťahanie = posun · pravý klik = menu · Esc = schéma");
    if (app.responseOpen)
        return pick(
            "Click = cursor · wheel = zoom frequency · right drag = pan · right click = menu · "
            "Esc = schematic",
            "Klik = kurzor · koliesko = zoom frekvencie · pravé ťahanie = posun · pravý klik = menu · "
            "Esc = schéma");
    return nullptr;
}

// Draws the right-hand texts and returns where the leftmost of them begins.
float paintRightSide(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const FloatRect& r = app.areas.status;
    const float y = (r.top + r.bottom) / 2;
    const Palette& p = palette();
    if (const char* hint = resultsHint(app)) {
        gfx.drawText({r.right - 12 * s, y}, hint,
                     {p.textSecondary, statusTextSize * s, AlignRight | AlignVCenter});
        return r.right - 12 * s - gfx.measureText(hint, statusTextSize * s, false).x;
    }
    const std::string zoom = zoomText(app);
    gfx.drawText({r.right - 12 * s, y}, zoom, {p.textSecondary, statusTextSize * s, AlignRight | AlignVCenter});
    const float runRight = r.right - 24 * s - gfx.measureText(zoom, statusTextSize * s, false).x;
    const char* runState =
        app.simRunning ? pick("● Simulation running", "● Simulácia beží")
                       : pick("❚❚ Stopped – start with Space or the ▶ button",
                              "❚❚ Zastavené – spustite medzerníkom alebo tlačidlom ▶");
    gfx.drawText({runRight, y}, runState,
                 {app.simRunning ? p.voltagePositive : p.warning, statusTextSize * s, AlignRight | AlignVCenter, true});
    const float modeRight = runRight - gfx.measureText(runState, statusTextSize * s, true).x - 8 * s;
    const std::string mode = std::string(app.settings.realMeasurement ? pick("Real measurement", "Reálne meranie")
                                                                      : pick("Ideal measurement", "Ideálne meranie")) +
                             "    ";
    gfx.drawText({modeRight, y}, mode, {p.textSecondary, statusTextSize * s, AlignRight | AlignVCenter});
    return modeRight - gfx.measureText(mode, statusTextSize * s, false).x;
}

} // namespace

const char* nonConvergenceWarning() {
    return pick("Warning: Newton iteration did not converge – try a smaller time step.",
                "Upozornenie: Newtonova iterácia nekonvergovala – skúste menší časový krok.");
}

std::string toolHint(int tool) {
    if (tool == SelectTool)
        return pick("Drag to move, click a switch to toggle it, right button = menu, wheel = zoom, right drag = pan.",
                    "Ťahaním presúvate, klik na spínač ho prepne, pravé tlačidlo = menu, koliesko = zoom, pravé "
                    "ťahanie = posun.");
    if (tool == KindWire)
        return pick("Wire: drag from point to point (a corner is added automatically). Right button / Esc = done.",
                    "Vodič: ťahajte z bodu do bodu (vytvorí aj zalomenie). Pravé tlačidlo / Esc = koniec.");
    const ComponentInfo& info = componentInfo(tool);
    return std::string(info.name) + ": " +
           (info.twoPoint ? pick("click or drag to place.", "kliknite alebo ťahajte pre umiestnenie.")
                          : pick("click to place.", "kliknite pre umiestnenie.")) +
           pick("  R = rotate, F = mirror, Esc = done.  ", "  R = otočiť, F = zrkadliť, Esc = koniec.  ") +
           info.description;
}

StatusLine statusBarMessage(const App& app, double now) {
    if (const std::optional<double> progress = shownWaveformProgress(app))
        return {computingText(*progress) + pick("  ·  Esc = cancel", "  ·  Esc = zrušiť"), StatusTone::Primary};
    if (const std::optional<double> progress = shownResponseProgress(app))
        return {responseComputingText(*progress) + pick("  ·  Esc = cancel", "  ·  Esc = zrušiť"),
                StatusTone::Primary};
    if (!app.sim.error.empty()) return {"⚠ " + tr(app.sim.error), StatusTone::Danger};
    if (!app.status.text.empty() && now - app.status.time < statusMessageSeconds)
        return {app.status.text, app.status.isWarning ? StatusTone::Danger : StatusTone::Primary};
    return {toolHint(app.editor.currentTool), StatusTone::Secondary};
}

void paintStatusBar(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const FloatRect& r = app.areas.status;
    gfx.drawRoundRect(r, 0, palette().panelBackground, 0, true);
    gfx.drawLine({r.left, r.top + 0.5f}, {r.right, r.top + 0.5f}, palette().border, 1);
    const float rightTextsBegin = paintRightSide(app, gfx);
    // The message stops a little before the right-hand texts, wherever their lengths put them.
    const StatusLine message = statusBarMessage(app, app.platform->now());
    gfx.pushClip({r.left, r.top, std::max(r.left, rightTextsBegin - 12 * s), r.bottom});
    gfx.drawText({r.left + 12 * s, (r.top + r.bottom) / 2}, message.text,
                 {toneColor(message.tone), statusTextSize * s, AlignLeft | AlignVCenter});
    gfx.popClip();
}

} // namespace kestrovale
