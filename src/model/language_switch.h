#pragma once
// The model side of a language switch: designators, names and note texts that are rows of the
// translation table follow the new language; everything else stays as the user wrote it.

#include "model/element.h"

namespace kestrovale {

// Sets the language (below 0 gives Slovak, above 1 English) and retranslates every element's
// label and Text properties. False, with nothing changed, when the language is already in force.
bool switchModelLanguage(int language, ElementList& elements);

// Puts every element's label and Text properties that are rows of the translation table into
// the current language.
void retranslateElements(ElementList& elements);

} // namespace kestrovale
