#pragma once
// The self-check's pictures, painted offscreen into PNG files.

#include "app/self_check/self_check.h"

namespace kestrovale {

class QtScreenshotWriter : public ScreenshotWriter {
public:
    bool writeWindow(App& app, const std::string& pngPath) override;
    // Symbols as the App's preferences draw them.
    bool writeCatalogue(const std::string& pngPath) override;

    bool ansiSymbols = false;
};

} // namespace kestrovale
