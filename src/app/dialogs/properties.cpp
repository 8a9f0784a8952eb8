/*
 * Builds and runs the properties window of one element. buildPropertiesForm turns the element's
 * designator and property list into fields with pixel rectangles. openPropertiesWindow keeps that
 * form in app.properties and hands it to the platform, and confirmProperties reads the controls
 * back. Each field records propertyIndex, its position in element.props, so entries are matched to
 * properties through that index rather than by row. Edits go into a copy and reach the element
 * only when every entry parses and something differs, and then as a single undo step. The form
 * holds the element's id, and the element is looked up again on confirm.
 */
#include "app/dialogs/properties.h"

#include "app/app_state.h"
#include "app/status_message.h"
#include "editor/history.h"
#include "editor/selection.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// The window's sizes at 96 dpi.
constexpr float clientWidth = 480;
constexpr float margin = 22;
constexpr float captionWidth = 200;
// 232 = margin 22 + caption 200 + 10, and 232 + 226 ends 22 pixels short of the 480 width.
constexpr float controlX = 232;
constexpr float controlWidth = 226;
constexpr float firstRowY = 16;
constexpr float rowHeight = 28;
// A Text property gets this taller row for its multi-line edit.
constexpr float textRowHeight = 80;
constexpr float rowGap = 10;
constexpr float buttonWidth = 120;
constexpr float buttonHeight = 32;
constexpr float buttonGap = 10;
// Rows keep at least this much in view when the window must scroll.
constexpr float minimumViewport = 160;

std::string caption(const Property& p) {
    std::string text = tr(p.label);
    // Only the label is translated; the unit is appended as it stands, after two spaces.
    if (!p.unit.empty()) text += "  [" + p.unit + "]";
    return text;
}

PropertyField fieldFor(const Property& p, int index) {
    PropertyField f;
    f.propertyIndex = index;
    f.caption = caption(p);
    switch (p.type) {
    case PropertyType::Number:
        f.text = formatEditValue(p.value);
        break;
    case PropertyType::Text:
        f.control = PropertyControl::TextEdit;
        f.captionCentred = false;
        f.text = p.text;
        break;
    case PropertyType::Choice:
        f.control = PropertyControl::List;
        for (const std::string& choice : p.choices)
            f.choices.push_back(tr(choice));
        // An out-of-range value is clamped to the last choice, and a property with no choices gets
        // position 0.
        f.position = clampedIndex(p.value, 0, std::max(0, int(p.choices.size()) - 1));
        break;
    case PropertyType::Fraction:
        f.control = PropertyControl::Slider;
        f.position = sliderPosition(p);
        break;
    }
    return f;
}

// A value that compares unordered (NaN) counts as changed.
bool differs(const Property& a, const Property& b) {
    // The texts are compared too, so a change to a Text property counts.
    return !(a.value == b.value) || a.text != b.text;
}

std::string withoutCarriageReturns(std::string text) {
    // Windows line breaks "\r\n" are stored as "\n".
    std::erase(text, '\r');
    return text;
}

PropertiesVerdict refuse(App& app, int field, const Property& p) {
    app.platform->beep();
    // The verdict names the form's row number, not the property index.
    return {false, field,
            pick("Invalid value: ", "Neplatná hodnota: ") + tr(p.label) +
                pick(". Examples: 4.7k, 4k7, 100n, 2.2M, 10u", ". Príklady: 4.7k, 4k7, 100n, 2,2M, 10u")};
}

// Reads one control into the working copy; false when its number does not parse.
bool readEntry(Property& p, const FieldEntry& entry) {
    switch (p.type) {
    case PropertyType::Number:
        // The field shows six digits; left as it was filled in, it keeps the exact value.
        return entry.text == formatEditValue(p.value) || parseValue(entry.text, p.value);
    case PropertyType::Choice:
        // A negative position, meaning nothing is chosen, keeps the old value.
        if (entry.position >= 0) p.value = entry.position;
        return true;
    case PropertyType::Fraction:
        // An untouched slider keeps a value finer than its thousand steps.
        if (entry.position != sliderPosition(p)) p.value = p.min + (p.max - p.min) * entry.position / 1000.0;
        return true;
    case PropertyType::Text:
        p.text = withoutCarriageReturns(entry.text);
        return true;
    }
    return true;
}

// Stores the edit as one undo step. Only the properties the user changed are written back and
// announced, in order, so that a value one announcement sets (an LED colour sets its forward
// voltage) stays unless the user typed that value too.
void applyEdit(App& app, Element& e, const std::string& label, const std::vector<Property>& edited) {
    Workspace ws = workspace(app);
    markChange(ws);
    // Kept because onPropertyChanged may rewrite other properties inside the loop; each comparison
    // must be against the values before the edit.
    const std::vector<Property> before = e.props;
    e.label = label;
    for (std::size_t i = 0; i < edited.size(); ++i) {
        // edited was copied from e.props, so both have the same size and order.
        if (!differs(edited[i], before[i])) continue;
        e.props[i] = edited[i];
        e.onPropertyChanged(e.props[i]);
    }
    // Runs once, after every changed property has been written and announced.
    e.applyProperties();
    app.sim.needsRebuild = true;
    app.sim.needsRestamp = true;
    showStatus(app, pick("Properties saved: ", "Uložené vlastnosti: ") + e.displayName());
}

} // namespace

bool hasEditableProperties(const Element& element) {
    const char* prefix = element.info().designatorPrefix;
    // An element with a designator but no properties still gets a window.
    return !element.props.empty() || (prefix && *prefix);
}

int sliderPosition(const Property& p) {
    const double span = p.max - p.min;
    // For example, min 0, max 10 and value 2.5 give 250. A zero span or a NaN gives 0, and values
    // outside the range are clamped to 0 or 1000.
    const double position = span != 0 ? (p.value - p.min) / span * 1000 : 0;
    return std::isnan(position) ? 0 : int(std::lround(std::clamp(position, 0.0, 1000.0)));
}

PropertiesForm buildPropertiesForm(const Element& element, float uiScale, int heightLimit) {
    const auto px = [uiScale](float pixels) { return scaledPixels(pixels, uiScale); };
    PropertiesForm form;
    form.elementId = element.id;
    form.header = element.displayName();
    form.title = pick("Properties – ", "Vlastnosti – ") + form.header;
    const char* description = element.info().description;
    form.description = description ? description : "";
    form.okText = "OK";
    form.cancelText = pick("Cancel", "Zrušiť");
    form.headerFontPixels = px(15);
    form.controlFontPixels = px(14);
    form.width = px(clientWidth);
    // At scale 1, inner is 480 − 2·22 = 436.
    const int left = px(margin), inner = form.width - 2 * left;

    // At scale 1 the header takes 16–38 and the description 42–80, and the rows start at 88.
    int y = px(firstRowY);
    form.headerRect = {left, y, inner, px(22)};
    y += px(26);
    form.descriptionRect = {left, y, inner, px(38)};
    y += px(46);
    // Each row moves y on by its height plus the gap: 38 for a normal row, 90 for a text row.
    const auto addRow = [&](PropertyField field) {
        const int height = px(field.control == PropertyControl::TextEdit ? textRowHeight : rowHeight);
        field.captionRect = {left, y, px(captionWidth), height};
        field.controlRect = {px(controlX), y, px(controlWidth), height};
        y += height + px(rowGap);
        form.fields.push_back(std::move(field));
    };
    const char* prefix = element.info().designatorPrefix;
    if (prefix && *prefix) {
        // Its propertyIndex is left at the field's default.
        PropertyField designator;
        designator.caption = pick("Designator", "Označenie");
        designator.text = element.label;
        addRow(std::move(designator));
    }
    for (std::size_t i = 0; i < element.props.size(); ++i)
        addRow(fieldFor(element.props[i], int(i)));
    y += px(2);

    const bool takesNumbers =
        std::ranges::any_of(element.props, [](const Property& p) { return p.type == PropertyType::Number; });
    // The hint about prefixes appears only when at least one property is a Number.
    if (takesNumbers) {
        form.hint = pick("You can type values with prefixes, e.g. 4.7k, 4k7, 100n, 2.2M, 10u, 1m.",
                         "Hodnoty môžete písať s predponami, napr. 4.7k, 4k7, 100n, 2,2M, 10u, 1m.");
        form.hintRect = {left, y, inner, px(40)};
        y += px(42);
    }
    // The status line and the buttons stay in view; the rows above them scroll on a low screen.
    const int bandBottom = y;
    form.statusRect = {left, y, inner, px(38)};
    y += px(40);
    const int bw = px(buttonWidth), bh = px(buttonHeight);
    form.cancelRect = {form.width - left - bw, y, bw, bh};
    form.okRect = {form.cancelRect.x - px(buttonGap) - bw, y, bw, bh};
    form.height = y + bh + px(margin);
    // For example, bandBottom 300, height 400 and limit 350 give viewport max(min(160, 300), 250)
    // = 250 and shift 50. The height becomes 350, and the status line and buttons move up 50.
    form.band = fitScrollBand(form.height, bandBottom, heightLimit, px(minimumViewport));
    for (DialogRect* below : {&form.statusRect, &form.okRect, &form.cancelRect})
        *below = form.band.below(*below);

    const auto firstProperty = std::ranges::find_if(
        form.fields, [](const PropertyField& f) { return f.propertyIndex != designatorField; });
    // With only a designator row, or no rows at all, focus goes to row 0.
    form.firstFocus = firstProperty == form.fields.end() ? 0 : int(firstProperty - form.fields.begin());
    return form;
}

bool openPropertiesWindow(App& app, Element& element) {
    if (app.selfCheck || !hasEditableProperties(element)) return false;
    // Only one properties window is open at a time; a previous one is closed and forgotten first.
    closePropertiesWindow(app);
    selectOnly(app.sim.circuit.elements, element);
    app.properties = buildPropertiesForm(element, app.uiScale, app.ownedWindowHeightLimit);
    // If the platform cannot show the window, the form is dropped and the result is false.
    if (!app.platform->showPropertiesWindow(app)) app.properties.reset();
    requestRedraw(app);
    return app.properties.has_value();
}

void closePropertiesWindow(App& app) {
    if (!app.properties) return;
    app.platform->closePropertiesWindow();
    app.properties.reset();
}

PropertiesVerdict confirmProperties(App& app, const std::vector<FieldEntry>& entries) {
    if (!app.properties) return {};
    const PropertiesForm& form = *app.properties;
    // Found again by id: an element deleted meanwhile is simply not edited.
    Element* e = app.sim.findElementById(form.elementId);
    if (!e) return {};
    std::string label = e->label;
    std::vector<Property> edited = e->props;
    // Extra entries are ignored, and fields without an entry keep their values.
    const std::size_t count = std::min(entries.size(), form.fields.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int index = form.fields[i].propertyIndex;
        // The designator row only replaces the label; it is never parsed.
        if (index == designatorField)
            label = entries[i].text;
        else if (index < int(edited.size()) && !readEntry(edited[index], entries[i]))
            return refuse(app, int(i), edited[index]);
    }
    // Confirming without a change makes no undo step and shows no status.
    bool changed = label != e->label;
    for (std::size_t i = 0; i < edited.size(); ++i)
        changed = changed || differs(edited[i], e->props[i]);
    if (changed) applyEdit(app, *e, label, edited);
    requestRedraw(app);
    return {};
}

void propertiesWindowClosed(App& app) {
    // The platform has already closed the window, so only the form is forgotten here, unlike
    // closePropertiesWindow.
    app.properties.reset();
    requestRedraw(app);
}

} // namespace kestrovale
