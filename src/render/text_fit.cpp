#include "render/text_fit.h"

#include "render/gfx.h"

namespace kestrovale {

std::string fitText(Gfx& gfx, std::string_view text, float size, bool bold, float maxWidth,
                    std::string_view breakAt) {
    if (gfx.measureText(text, size, bold).x <= maxWidth) return std::string(text);
    // A longer beginning is never narrower: the last one that fits wins.
    std::string fitting;
    for (std::size_t cut = text.find(breakAt, 1); cut != std::string_view::npos; cut = text.find(breakAt, cut + 1)) {
        std::string candidate = std::string(text.substr(0, cut)) + "…";
        if (gfx.measureText(candidate, size, bold).x > maxWidth) break;
        fitting = std::move(candidate);
    }
    return fitting;
}

} // namespace kestrovale
