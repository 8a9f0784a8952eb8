/*
 * Switches the model's language and then puts each element's label and Text properties into it
 * through the translation table.
 */
#include "model/language_switch.h"

#include "model/translation.h"

#include <algorithm>

namespace kestrovale {

bool switchModelLanguage(int language, ElementList& elements) {
    // Any value outside 0..1 is pulled to the nearer language before the comparison.
    language = std::clamp(language, 0, 1);
    if (language == currentLanguage) return false;
    currentLanguage = language;
    retranslateElements(elements);
    return true;
}

void retranslateElements(ElementList& elements) {
    for (const auto& element : elements) {
        element->label = retranslate(element->label);
        for (Property& p : element->props)
            if (p.type == PropertyType::Text) p.text = retranslate(p.text);
    }
}

} // namespace kestrovale
