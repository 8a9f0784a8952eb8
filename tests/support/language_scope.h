#pragma once

#include "model/translation.h"

namespace kestrovale::test {

// Switches the interface language for one test and restores it afterwards.
class LanguageScope {
public:
    explicit LanguageScope(int language) : saved_(currentLanguage) { currentLanguage = language; }
    ~LanguageScope() { currentLanguage = saved_; }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    int saved_;
};

} // namespace kestrovale::test
