#pragma once
// Texts that must fit a width: cut where a clause ends, with "…" after what is kept.

#include <string>
#include <string_view>

namespace kestrovale {

class Gfx;

// The text whole when it fits within maxWidth, else its longest beginning that ends just before
// a `breakAt` (", " between clauses, say) and fits with "…" after it; empty when none does.
std::string fitText(Gfx& gfx, std::string_view text, float size, bool bold, float maxWidth,
                    std::string_view breakAt = " ");

} // namespace kestrovale
