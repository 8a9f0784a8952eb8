#pragma once
// Texts that must fit: a width, cut where a clause ends with "…" after what is kept; or a band of
// height, labels moved apart so that none covers another.

#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

class Gfx;

// The text whole when it fits within maxWidth, else its longest beginning that ends just before
// a `breakAt` (", " between clauses, say) and fits with "…" after it; empty when none does.
std::string fitText(Gfx& gfx, std::string_view text, float size, bool bold, float maxWidth,
                    std::string_view breakAt = " ");

// The centres of labels `height` high that want to stand at `wanted` (any order), moved as little
// as keeps them apart and within top … bottom while they fit there; in the order given.
std::vector<float> spreadLabels(const std::vector<float>& wanted, float height, float top, float bottom);

} // namespace kestrovale
