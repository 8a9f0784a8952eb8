#include "render/text_fit.h"

#include "render/gfx.h"

#include <algorithm>
#include <numeric>

namespace kestrovale {

std::string fitText(Gfx& gfx, std::string_view text, float size, bool bold, float maxWidth,
                    std::string_view breakAt) {
    if (gfx.measureText(text, size, bold).x <= maxWidth) return std::string(text);
    // A longer beginning is never narrower: the last one that fits wins.
    std::string fitting;
    for (std::size_t cut = text.find(breakAt, 1); cut != std::string_view::npos;
         cut = text.find(breakAt, cut + 1)) {
        std::string candidate = std::string(text.substr(0, cut)) + "…";
        if (gfx.measureText(candidate, size, bold).x > maxWidth) break;
        fitting = std::move(candidate);
    }
    return fitting;
}

std::vector<float> spreadLabels(const std::vector<float>& wanted, float height, float top, float bottom) {
    std::vector<std::size_t> order(wanted.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return wanted[i]; });
    std::vector<float> placed(wanted.size());
    // Downwards, each at least a height below the one above; then upwards from the bottom edge
    // where that pushed them out; finally the top edge wins.
    float previous = top + height / 2 - height;
    for (const std::size_t i : order)
        previous = placed[i] = std::max(wanted[i], previous + height);
    float next = bottom - height / 2 + height;
    for (auto i = order.rbegin(); i != order.rend(); ++i)
        next = placed[*i] = std::min(placed[*i], next - height);
    previous = top + height / 2 - height;
    for (const std::size_t i : order)
        previous = placed[i] = std::max(placed[i], previous + height);
    return placed;
}

} // namespace kestrovale
