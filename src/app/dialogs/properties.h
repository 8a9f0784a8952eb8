#pragma once
// The properties window without the widgets: which elements open it, its rows and their places,
// and the OK action that checks every typed number and applies the edit as one undo step. The
// platform shows a PropertiesForm and hands back what the controls hold.

#include "app/dialogs/dialog_rect.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrovale {

struct App;
class Element;
struct Property;

enum class PropertyControl { LineEdit, TextEdit, List, Slider };

// The designator field's place in place of a property index.
constexpr int designatorField = -1;

// One captioned control of the window.
struct PropertyField {
    int propertyIndex = designatorField;
    std::string caption;        // "Resistance  [Ω]"
    bool captionCentred = true; // false beside a multi-line field
    PropertyControl control = PropertyControl::LineEdit;
    std::string text;                 // what an edit field starts with
    std::vector<std::string> choices; // a list's entries, translated
    int position = 0;                 // a list's selected entry, or a slider's position 0…1000
    DialogRect captionRect;
    DialogRect controlRect;
};

struct PropertiesForm {
    int elementId = 0;
    std::string title;
    std::string header; // the element's display name, in the bold font
    std::string description;
    std::string hint; // empty when no field takes a number
    std::string okText;
    std::string cancelText;
    std::vector<PropertyField> fields;
    int firstFocus = 0; // the field that starts with the focus and all its text selected
    DialogRect headerRect;
    DialogRect descriptionRect;
    DialogRect hintRect;
    DialogRect statusRect;
    DialogRect okRect;
    DialogRect cancelRect;
    ScrollBand band; // everything above the status line
    int width = 0;   // client size
    int height = 0;
    int headerFontPixels = 15;
    int controlFontPixels = 14;
};

// What a control holds when OK is pressed: the text of an edit field, the entry of a list (-1
// for none) or the position of a slider.
struct FieldEntry {
    std::string text;
    int position = -1;
};

struct PropertiesVerdict {
    bool close = true;     // false: a number did not parse and the window stays open
    int invalidField = -1; // the field to focus with its text selected
    std::string message;   // for the window's status line
};

// Only an element with properties or a designator has anything to edit: ground and voltage
// probes open no window.
bool hasEditableProperties(const Element& element);

// The window's rows at the interface scale, in the current language. A window taller than
// `heightLimit` (0: none) scrolls its rows above the status line and the buttons.
PropertiesForm buildPropertiesForm(const Element& element, float uiScale, int heightLimit = 0);

// A slider position 0…1000 for a fraction property's value.
int sliderPosition(const Property& property);

// Opens the window for the element, making it the only selected one; false when it does not open
// (nothing to edit, the self-check, or no window on this platform).
bool openPropertiesWindow(App& app, Element& element);
// Closes the window without applying anything, as Cancel does.
void closePropertiesWindow(App& app);
// The OK action. `entries` follow the form's fields.
PropertiesVerdict confirmProperties(App& app, const std::vector<FieldEntry>& entries);
// Called by the platform once the window is gone, however it closed.
void propertiesWindowClosed(App& app);

} // namespace kestrovale
