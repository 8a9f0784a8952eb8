#pragma once
// Slovak/English texts. Model texts (component names, property labels, simulator messages,
// example titles) are stored in Slovak and shown through tr(); interface texts are chosen
// from an English/Slovak literal pair with pick() each time they are produced.

#include <span>
#include <string>
#include <string_view>

namespace kestrovale {

enum Language { Slovak = 0, English = 1 };

// 0 Slovak, 1 English; set at start from the preferences and afterwards only by a language switch.
extern int currentLanguage;

struct TranslationPair {
    const char* slovak;
    const char* english;
};

// The fixed table of Slovak -> English pairs, in table order.
std::span<const TranslationPair> translationTable();

// The English text of a Slovak key while the language is English; the text itself otherwise.
std::string tr(std::string_view text);
// Pointer form: the table's own English string, or the same pointer (null stays null).
const char* tr(const char* text);

// A text in either language comes out in the current language; other texts are unchanged.
std::string retranslate(std::string_view text);

// The interface-text pair chosen by the current language.
inline const char* pick(const char* english, const char* slovak) {
    return currentLanguage == English ? english : slovak;
}

} // namespace kestrovale
