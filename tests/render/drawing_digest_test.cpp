/*
 * Checks that DrawingDigest, a Gfx that reduces a drawing to one 64-bit value, gives equal
 * drawings equal values and tells apart any changed detail or order. It also checks that the
 * digest starts with the coordinates, opacity and clip of the Gfx it is built from. digestOf
 * builds a digest from a model Gfx, runs a drawing against it and reads value(). drawing paints
 * one of each operation, with a numbered detail drawn differently.
 */
#include "recording_gfx.h"
#include "render/drawing_digest.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace kestrovale {
namespace {

std::uint64_t digestOf(const std::function<void(Gfx&)>& draw, const Gfx& like = RecordingGfx{}) {
    // The digest is built before anything is drawn, so it starts from the scale, origin, opacity
    // and clip of `like`, as the second test checks.
    DrawingDigest digest(like);
    draw(digest);
    return digest.value();
}

// A small drawing of every operation; `change` picks one detail to draw differently (0: none).
void drawing(Gfx& gfx, int change) {
    // Change 1 alters only the last hex digit of the ink, so even a one-step colour difference
    // must change the value.
    const Color ink = change == 1 ? rgb(0x102030) : rgb(0x102031);
    gfx.line({0, 0}, {change == 2 ? 3.0f : 2.0f, 0}, ink, 0.1f);
    gfx.polyline({{0, 0}, {1, 1}, {2, 0}}, ink, change == 3 ? 0.2f : 0.1f, change == 4);
    gfx.polygon({{0, 0}, {1, 1}, {change == 5 ? 3.0f : 2.0f, 0}}, ink);
    gfx.circle({1, 1}, change == 6 ? 0.3f : 0.2f, ink, 0.05f);
    gfx.disc({1, 1}, 0.2f, change == 7 ? withAlpha(ink, 0.5f) : ink);
    gfx.drawRoundRect({0, 0, 10, 10}, 2, ink, 1, change == 8);
    gfx.gridText({1, 2}, change == 9 ? "R2" : "R1", {.color = ink, .size = 0.6f, .bold = change == 10});
    // Measuring paints nothing, yet change 11 must still change the value, so measured text counts
    // too.
    gfx.measureText(change == 11 ? "wider" : "wide", 12, false);
    gfx.pushClip({0, 0, change == 12 ? 50.0f : 40.0f, 40});
    gfx.popClip();
    // Change 13 leaves the pops unbalanced; an extra popClip must also show in the value.
    if (change == 13) gfx.popClip();
}

TEST(DrawingDigestTest, EveryDetailOfTheDrawingCounts) {
    const std::uint64_t same = digestOf([](Gfx& gfx) { drawing(gfx, 0); });
    EXPECT_EQ(digestOf([](Gfx& gfx) { drawing(gfx, 0); }), same);
    std::set<std::uint64_t> seen{same};
    // A false `.second` from inserting into the set means a variant collided with the plain
    // drawing or with an earlier variant; the streamed number names the change.
    for (int change = 1; change <= 13; ++change)
        EXPECT_TRUE(seen.insert(digestOf([&](Gfx& gfx) { drawing(gfx, change); })).second) << change;
    // The same operations in another order paint another picture.
    const std::uint64_t swapped = digestOf([](Gfx& gfx) {
        gfx.drawLine({0, 0}, {1, 0}, rgb(0), 1);
        gfx.drawLine({0, 1}, {1, 1}, rgb(0), 1);
    });
    EXPECT_NE(swapped, digestOf([](Gfx& gfx) {
                  gfx.drawLine({0, 1}, {1, 1}, rgb(0), 1);
                  gfx.drawLine({0, 0}, {1, 0}, rgb(0), 1);
              }));
}

TEST(DrawingDigestTest, DrawsAsTheGfxItStartsFrom) {
    RecordingGfx like;
    like.surfaceArea = FloatRect{0, 0, 300, 200};
    like.scale = 30;
    like.originX = 5;
    like.opacity = 0.5f;
    like.pushClip({10, 10, 100, 100});
    const DrawingDigest digest(like);
    // The digest takes its scale, originX and opacity from `like`.
    EXPECT_EQ(digest.scale, 30);
    EXPECT_EQ(digest.originX, 5);
    EXPECT_EQ(digest.opacity, 0.5f);
    ASSERT_TRUE(digest.visibleArea());
    // The surface runs from 0 to 300 and the clip from 10 to 100, so the visible right edge is
    // min(300, 100) = 100.
    EXPECT_EQ(digest.visibleArea()->right, 100); // what the clip leaves of the surface
    // The same grid line lands on other pixels at another zoom.
    like.popClip();
    const auto unitLine = [](Gfx& gfx) { gfx.line({0, 0}, {1, 0}, rgb(0), 0.1f); };
    const std::uint64_t atThirty = digestOf(unitLine, like);
    like.scale = 31;
    // At scale 30 with origin 5, the line's end lands at x = 1·30 + 5 = 35 pixels; at 31 it lands
    // at 36. The digest therefore hashes pixel positions, not grid units.
    EXPECT_NE(digestOf(unitLine, like), atThirty);
}

} // namespace
} // namespace kestrovale
