/*
 * Composes and paints the status bar from the application state on every paint. statusBarMessage
 * picks the left message by priority. rightTexts lists the right-hand texts from the bar's edge
 * leftwards. layoutStatusBar measures them with the Gfx and drops or shortens texts until the
 * message and the right side no longer overlap. The result is a list of positioned StatusText
 * values that paintStatusBar draws with one colour per tone.
 */
#include "app/surfaces/status_bar.h"

#include "app/app_state.h"
#include "app/status_message.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/gfx.h"
#include "render/text_fit.h"
#include "render/theme.h"

#include <algorithm>

namespace kestrovale {

namespace {

// One size for every text, so measured widths match what is drawn.
constexpr float statusTextSize = 12.5f;

Color toneColor(StatusTone tone) {
    const Palette& p = palette();
    switch (tone) {
    case StatusTone::Secondary:
        return p.textSecondary;
    case StatusTone::Danger:
        return p.danger;
    case StatusTone::Running:
        return p.voltagePositive;
    case StatusTone::Stopped:
        return p.warning;
    default:
        // Primary and any other tone use the main text colour.
        return p.textPrimary;
    }
}

std::string zoomText(const App& app) {
    // The view scale relative to the reference scale at the current UI scale, as a whole
    // percentage. A view scale of twice referenceViewScale × uiScale shows "Zoom: 200 %".
    return "Zoom: " + formatFixed(app.view.scale / (referenceViewScale * app.uiScale) * 100, 0) + " %";
}

// How a view of results is used, or null on the schematic.
const char* resultsHint(const App& app) {
    // The Waveforms view is checked first, so its hint wins if both flags are set.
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

// A text of the right-hand side, with the gap to its right neighbour (or to the bar's edge).
struct RightText {
    StatusText shown;
    float gapAfter = 0;
    bool hint = false; // cut to the room left rather than dropped whole
};

// The right-hand texts from the right edge leftwards, the one to give way first last.
std::vector<RightText> rightTexts(const App& app) {
    const float s = app.uiScale;
    // In a results view the right side is only the usage hint, marked as one to cut rather than
    // drop.
    if (const char* hint = resultsHint(app)) return {{{hint}, 12 * s, true}};
    const std::string runState = app.simRunning
                                     ? pick("● Simulation running", "● Simulácia beží")
                                     : pick("❚❚ Stopped – start with Space or the ▶ button",
                                            "❚❚ Zastavené – spustite medzerníkom alebo tlačidlom ▶");
    const std::string mode = std::string(app.settings.realMeasurement ? pick("Real measurement", "Reálne meranie")
                                                                      : pick("Ideal measurement", "Ideálne meranie")) +
                             "    ";
    // Order matters: zoom is rightmost, then the run state (bold, coloured by state), then the
    // measurement mode. The mode is last in the list and is the first to be dropped. Its trailing
    // spaces and smaller gap set it a little apart.
    return {{{zoomText(app)}, 12 * s},
            {{runState, app.simRunning ? StatusTone::Running : StatusTone::Stopped, true}, 12 * s},
            {{mode}, 8 * s}};
}

float textWidth(Gfx& gfx, const StatusText& t, float s) {
    return gfx.measureText(t.text, statusTextSize * s, t.bold).x;
}

// Places the right-hand texts; returns where the leftmost begins.
float placeRight(std::vector<RightText>& texts, Gfx& gfx, float right, float s) {
    // Walks leftwards, giving each text its right end in x. At s = 1 from right = 1000, zoom gets
    // x = 988; if it is 80 wide, the run state ends at 896.
    float x = right;
    for (RightText& t : texts) {
        x -= t.gapAfter;
        t.shown.x = x;
        x -= textWidth(gfx, t.shown, s);
    }
    return x;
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
    // The component's name, how it is placed (click or drag for two-point kinds), the rotate,
    // mirror and done keys, then its description.
    return std::string(info.name) + ": " +
           (info.twoPoint ? pick("click or drag to place.", "kliknite alebo ťahajte pre umiestnenie.")
                          : pick("click to place.", "kliknite pre umiestnenie.")) +
           pick("  R = rotate, F = mirror, Esc = done.  ", "  R = otočiť, F = zrkadliť, Esc = koniec.  ") +
           info.description;
}

StatusLine statusBarMessage(const App& app, double now) {
    // Priority: computation progress in either view, then the simulator's error, then a status
    // message younger than statusMessageSeconds, then nothing in a results view, else the tool
    // hint.
    if (const std::optional<double> progress = shownWaveformProgress(app))
        return {computingText(*progress) + pick("  ·  Esc = cancel", "  ·  Esc = zrušiť"), StatusTone::Primary};
    if (const std::optional<double> progress = shownResponseProgress(app))
        return {responseComputingText(*progress) + pick("  ·  Esc = cancel", "  ·  Esc = zrušiť"),
                StatusTone::Primary};
    if (!app.sim.error.empty()) return {"⚠ " + tr(app.sim.error), StatusTone::Danger};
    // A status message expires by time alone, measured from the `now` given, so it disappears on
    // the first paint after the limit.
    if (!app.status.text.empty() && now - app.status.time < statusMessageSeconds)
        return {app.status.text, app.status.isWarning ? StatusTone::Danger : StatusTone::Primary};
    if (resultsHint(app)) return {"", StatusTone::Secondary}; // the schematic's tool hint means nothing there
    return {toolHint(app.editor.currentTool), StatusTone::Secondary};
}

std::vector<StatusText> layoutStatusBar(const App& app, Gfx& gfx, double now) {
    const float s = app.uiScale;
    const FloatRect& r = app.areas.status;
    const float messageLeft = r.left + 12 * s, gap = 12 * s;
    const StatusLine line = statusBarMessage(app, now);
    StatusText message{line.text, line.tone, false, messageLeft, false};
    // Secondary tone marks the tool hint, or the empty line of a results view. Only those are cut
    // to whatever room is left.
    const bool hint = line.tone == StatusTone::Secondary;
    std::vector<RightText> right = rightTexts(app);
    // A message to be read takes the room it needs: the right-hand hint is cut, the others go
    // from the left, the run state last of all.
    const float needed = hint ? 0 : textWidth(gfx, message, s);
    // Repeats while the leftmost right text, less the gap, would reach the message's needed end.
    // The cut-able hint is shortened once and dropped if nothing fits. Otherwise the last text is
    // removed, first the mode, then the run state. The zoom, as the only one left, always stays.
    while (!right.empty() && placeRight(right, gfx, r.right, s) - gap < messageLeft + needed) {
        RightText& last = right.back();
        if (last.hint) {
            const float room = last.shown.x - (messageLeft + needed + gap);
            last.shown.text = fitText(gfx, last.shown.text, statusTextSize * s, false, room, " · ");
            if (last.shown.text.empty()) right.pop_back();
            break;
        }
        if (right.size() == 1) break;
        right.pop_back();
    }
    const float messageRoom =
        (right.empty() ? r.right : placeRight(right, gfx, r.right, s)) - gap - messageLeft;
    // The tool hint is passed ", " and other messages " " as the separator for fitText. A message
    // that fits in no width becomes empty and is not shown.
    message.text = fitText(gfx, message.text, statusTextSize * s, false, messageRoom, hint ? ", " : " ");
    std::vector<StatusText> shown;
    if (!message.text.empty()) shown.push_back(std::move(message));
    for (RightText& t : right)
        shown.push_back(std::move(t.shown));
    return shown;
}

void paintStatusBar(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const FloatRect& r = app.areas.status;
    gfx.drawRoundRect(r, 0, palette().panelBackground, 0, true);
    gfx.drawLine({r.left, r.top + 0.5f}, {r.right, r.top + 0.5f}, palette().border, 1);
    const float y = (r.top + r.bottom) / 2;
    // Layout runs at every paint with the platform's current time, so width changes and expiring
    // messages apply immediately.
    for (const StatusText& t : layoutStatusBar(app, gfx, app.platform->now()))
        gfx.drawText({t.x, y}, t.text,
                     {toneColor(t.tone), statusTextSize * s,
                      (t.rightAligned ? AlignRight : AlignLeft) | AlignVCenter, t.bold});
}

} // namespace kestrovale
