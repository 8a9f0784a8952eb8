#include "platform/qt/qt_gfx.h"
#include "platform/qt/qt_image.h"
#include "render/drawing_digest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace kestrovale {
namespace {

constexpr Color white = rgb(0xFFFFFF);
constexpr Color red = rgb(0xFF0000);

QImage paint(const std::function<void(Gfx&)>& draw, int size = 100) { return renderPicture({size, size, white, draw}); }

// The rectangle of pixels that differ from the white background.
QRect inkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A frame of a Gfx kept from frame to frame, as the window keeps it: `draw` paints through it.
QImage frameOf(QtGfx& gfx, int size, Qt::GlobalColor background, const std::function<void()>& draw) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    gfx.setPainter(&painter);
    draw();
    gfx.setPainter(nullptr);
    return image;
}

// The largest difference of a colour channel between the two images within `area`.
int largestDifference(const QImage& a, const QImage& b, QRect area) {
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue())});
        }
    return largest;
}

TEST(QtGfxTest, FontsAreSharedPerQuarterPixel) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QtGfx gfx(painter);
    const QFont* a = &gfx.font(13.0f, false, false);
    EXPECT_EQ(&gfx.font(13.1f, false, false), a);
    EXPECT_NE(&gfx.font(13.2f, false, false), a);
    EXPECT_EQ(gfx.cachedFontCount(), 2u);
    EXPECT_EQ(gfx.font(13, true, false).weight(), QFont::DemiBold);
    EXPECT_EQ(gfx.font(13, false, false).weight(), QFont::Normal);
}

TEST(QtGfxTest, FontsOutliveThePainterUntilTheDensityChanges) {
    QtGfx gfx;
    QImage first(10, 10, QImage::Format_ARGB32_Premultiplied), second = first, denser = first;
    const auto paintOn = [&](QImage& image) {
        QPainter painter(&image);
        gfx.setPainter(&painter);
        gfx.scale = 33;
        const QFont* made = &gfx.font(13, false, false);
        gfx.setPainter(nullptr);
        return made;
    };
    const QFont* font = paintOn(first);
    EXPECT_EQ(paintOn(second), font);
    EXPECT_EQ(gfx.cachedFontCount(), 1u);
    EXPECT_EQ(gfx.scale, Gfx::initialScale); // every paint starts from the initial coordinates

    denser.setDotsPerMeterY(first.dotsPerMeterY() * 2);
    const qreal points = font->pointSizeF();
    EXPECT_NEAR(paintOn(denser)->pointSizeF(), points / 2, 1e-6);
    EXPECT_EQ(gfx.cachedFontCount(), 1u);
}

TEST(QtGfxTest, MeasuresLineHeightAndTrailingSpaces) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QtGfx gfx(painter);
    const FloatPoint empty = gfx.measureText("", 12, false);
    EXPECT_FLOAT_EQ(empty.x, 0);
    EXPECT_FLOAT_EQ(empty.y, 15.6f);
    const FloatPoint word = gfx.measureText("Ohm", 12, false);
    EXPECT_GT(gfx.measureText("Ohm  ", 12, false).x, word.x);
    EXPECT_GT(gfx.measureText("Ohm", 12, true).x, 0);
    EXPECT_GE(word.y, 12);
    EXPECT_GT(gfx.measureText("Ohm", 24, false).x, 1.8f * word.x);
}

struct AnchorCase {
    int align;
    int side; // -1 the ink ends before the anchor, 0 straddles it, +1 starts after it
    int level;
};

class TextAnchorTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(TextAnchorTest, AlignBitsChooseTheAnchoredCorner) {
    const AnchorCase c = GetParam();
    const QRect ink = inkBounds(paint([&](Gfx& gfx) { gfx.drawText({50, 50}, "HH", {.color = red, .size = 16, .align = c.align}); }));
    ASSERT_FALSE(ink.isEmpty());
    auto where = [](int from, int to) { return to < 50 ? -1 : from > 50 ? 1 : 0; };
    EXPECT_EQ(where(ink.left(), ink.right()), c.side);
    EXPECT_EQ(where(ink.top(), ink.bottom()), c.level);
}

INSTANTIATE_TEST_SUITE_P(Aligns, TextAnchorTest,
                         ::testing::Values(AnchorCase{AlignLeft | AlignTop, 1, 1},
                                           AnchorCase{AlignCenter, 0, 0},
                                           AnchorCase{AlignRight | AlignBottom, -1, -1},
                                           AnchorCase{AlignLeft | AlignVCenter, 1, 0},
                                           AnchorCase{AlignHCenter | AlignBottom, 0, -1}));

// Text is drawn from kept layouts; it must land where a single-line drawText anchored in a box
// puts it, pixel for pixel, at label sizes and at interface sizes.
TEST(QtGfxTest, KeptTextLandsWhereBoxedTextDoes) {
    for (float size : {5.6f, 8.0f, 13.0f, 13.5f, 24.8f})
        for (bool bold : {false, true})
            for (int align : {AlignLeft | AlignTop, int(AlignCenter), AlignRight | AlignBottom,
                              AlignLeft | AlignVCenter}) {
                QtGfx fonts;
                QImage expected(120, 100, QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::white);
                {
                    QPainter painter(&expected);
                    fonts.setPainter(&painter);
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setRenderHint(QPainter::TextAntialiasing, true);
                    painter.setFont(fonts.font(size, bold, false));
                    painter.setPen(Qt::black);
                    const int h = align & 3, v = (align >> 2) & 3;
                    const QPointF at(60, 50);
                    const QRectF box(
                        QPointF(h == 0 ? at.x() : at.x() - 1000, v == 0 ? at.y() : at.y() - 1000),
                        QPointF(h == 2 ? at.x() : at.x() + 1000, v == 2 ? at.y() : at.y() + 1000));
                    const int flags = (h == 1   ? Qt::AlignHCenter
                                       : h == 2 ? Qt::AlignRight
                                                : Qt::AlignLeft) |
                                      (v == 1   ? Qt::AlignVCenter
                                       : v == 2 ? Qt::AlignBottom
                                                : Qt::AlignTop) |
                                      Qt::TextSingleLine | Qt::TextDontClip;
                    painter.drawText(box, flags, QStringLiteral("10 µF"));
                    fonts.setPainter(nullptr);
                }
                const QImage drawn = renderPicture(
                    {120, 100, white, [&](Gfx& gfx) {
                         gfx.drawText({60, 50}, "10 µF",
                                      {.color = rgb(0), .size = size, .align = align, .bold = bold});
                     }});
                EXPECT_EQ(inkBounds(drawn), inkBounds(expected)) << size << " " << bold << " " << align;
            }
}

// Shapes asked for again are copied from kept images placed to a quarter pixel: they must look
// like the shapes painted in place, and the same shape at another whole-pixel place shares one.
TEST(QtGfxTest, KeptShapesLookLikeShapesPaintedInPlace) {
    QtGfx gfx; // kept from frame to frame, as the window keeps it
    const auto frame = [&](float dx) {
        return frameOf(gfx, 200, Qt::white, [&] {
            for (int i = 0; i < 5; ++i) {
                const float x = 20 + 35 * float(i) + 0.37f * float(i) + dx, y = 20 + 0.61f * float(i);
                gfx.drawCircle({x, y}, 3.3f, red, 0, true);
                gfx.drawCircle({x, y + 30}, 6, red, 1.5f, false);
                gfx.drawRoundRect({x - 8, y + 50, x + 9, y + 70}, 4, rgb(0x2060C0), 1.5f, false);
                gfx.drawRoundRect({x - 8, y + 80, x + 9, y + 95}, 4, withAlpha(red, 0.3f), 0, true);
                gfx.drawLine({x - 9, y + 110}, {x + 7, y + 121}, rgb(0x208020), 2.2f);
                const FloatPoint triangle[] = {{x - 5, y + 130}, {x + 5, y + 130}, {x, y + 140}};
                gfx.fillPolygon(triangle, rgb(0x404040));
            }
        });
    };
    const QImage inPlace = frame(0); // every shape asked for once: painted in place
    frame(0);
    const QImage kept = frame(0);
    EXPECT_GT(gfx.cachedStampCount(), 0u);
    // An antialiased edge a quarter pixel off at most: no shape lost or moved.
    EXPECT_LE(largestDifference(kept, inPlace, kept.rect()), 80);
    EXPECT_EQ(inkBounds(kept), inkBounds(inPlace));
    const std::size_t stamps = gfx.cachedStampCount();
    frame(3); // whole pixels further: the same stamps
    EXPECT_EQ(gfx.cachedStampCount(), stamps);
}

// Shapes billions of pixels off the device, as a deep zoom puts the far parts of a circuit, are
// asked for again and again like any other; they are not kept and leave the image untouched.
TEST(QtGfxTest, ShapesFarOffTheDeviceAreNotKept) {
    QtGfx gfx;
    for (int frame = 0; frame < 3; ++frame) {
        const QImage image = frameOf(gfx, 50, Qt::white, [&] {
            for (const float at : {-2.3e9f, 3.1e9f, -4e7f}) {
                gfx.drawCircle({at, 20}, 3.3f, red, 0, true);
                gfx.drawLine({20, at}, {25, at + 4}, red, 2);
            }
        });
        EXPECT_TRUE(inkBounds(image).isEmpty()) << "frame " << frame;
    }
    EXPECT_EQ(gfx.cachedStampCount(), 0u);
}

// A mark is painted once per kind and size and copied wherever it goes; the copy looks like the
// drawing painted in place, and a drawing of another kind is not taken for it.
TEST(QtGfxTest, MarksOfOneKindAndSizeShareAnImage) {
    QtGfx gfx;
    const auto handle = [](FloatPoint at, Color ink) {
        return [at, ink](Gfx& g) {
            g.drawRoundRect({at.x - 4.5f, at.y - 4.5f, at.x + 4.5f, at.y + 4.5f}, 2, white, 0, true);
            g.drawRoundRect({at.x - 4.5f, at.y - 4.5f, at.x + 4.5f, at.y + 4.5f}, 2, ink, 1.5f, false);
        };
    };
    const auto area = [](FloatPoint at) {
        return FloatRect{at.x - 6.5f, at.y - 6.5f, at.x + 6.5f, at.y + 6.5f};
    };
    const auto frame = [&](bool marked) {
        return frameOf(gfx, 100, Qt::gray, [&] {
            for (int i = 0; i < 4; ++i) {
                const FloatPoint at{15 + 20 * float(i) + 0.5f, 20.25f};
                if (marked)
                    gfx.mark(area(at), 1, handle(at, red));
                else
                    handle(at, red)(gfx);
            }
            const FloatPoint blue{50.5f, 70.25f};
            if (marked) gfx.mark(area(blue), 2, handle(blue, rgb(0x0000FF)));
        });
    };
    const std::size_t before = gfx.cachedStampCount();
    const QImage marked = frame(true);
    EXPECT_EQ(gfx.cachedStampCount(), before + 2);        // one image per kind
    EXPECT_EQ(marked.pixelColor(50, 70 - 4).blue(), 255); // the blue one is not the red one copied
    EXPECT_LE(largestDifference(marked, frame(false), QRect(0, 0, 100, 40)), 80);
}

TEST(QtGfxTest, ClipsHaveHardEdgesAndPopBack) {
    const QImage image = paint([](Gfx& gfx) {
        gfx.pushClip({10.3f, 10.3f, 30.6f, 30.6f});
        gfx.drawRoundRect({0, 0, 100, 100}, 0, red, 0, true);
        gfx.popClip();
        gfx.drawLine({60, 80}, {90, 80}, red, 4);
    });
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_TRUE(p == qRgb(255, 255, 255) || p == qRgb(255, 0, 0)) << x << ", " << y;
        }
    EXPECT_EQ(inkBounds(image).topLeft(), QPoint(10, 10));
    EXPECT_EQ(image.pixel(75, 80), qRgb(255, 0, 0));
}

TEST(QtGfxTest, StrokesAreAntialiasedWithRoundCaps) {
    const QImage image = paint([](Gfx& gfx) {
        gfx.drawLine({20, 20}, {40, 20}, red, 10);
        gfx.drawLine({10, 60}, {90, 90}, red, 1);
    });
    EXPECT_EQ(image.pixel(17, 20), qRgb(255, 0, 0)); // the cap reaches past the end
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 255, 255)); // but is round
    bool partial = false;
    for (int x = 10; x < 90; ++x)
        for (int y = 55; y < 95; ++y) {
            const QColor p = image.pixelColor(x, y);
            partial |= p.green() > 10 && p.green() < 245;
        }
    EXPECT_TRUE(partial);
}

TEST(QtGfxTest, HairlinesStayVisible) {
    const QRect ink = inkBounds(paint([](Gfx& gfx) { gfx.drawLine({10, 50.5f}, {90, 50.5f}, red, 0); }));
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.height(), 2);
}

// A layer shows exactly what painting directly shows and follows every change of the drawing,
// which reaches the pixels only when it changed.
TEST(QtGfxTest, LayersShowTheDrawingAndPaintItOnlyWhenItChanged) {
    QtGfx gfx; // kept from frame to frame, as the window keeps it
    const FloatRect area{10, 10, 90, 90};
    Color ink = red;
    int painted = 0; // runs of the drawing onto pixels; the digest's runs paint nothing
    const auto drawing = [&](Gfx& g) {
        if (!dynamic_cast<DrawingDigest*>(&g)) ++painted;
        g.drawRoundRect(area, 0, white, 0, true);
        g.scale = 10;
        g.originX = g.originY = 10;
        g.line({1, 1}, {7, 6}, ink, 0.3f);
        g.gridText({2, 5}, "R1", {.color = ink, .size = 1.2f});
    };
    const auto frame = [&](bool layered) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        QPainter painter(&image);
        gfx.setPainter(&painter);
        gfx.pushClip(area);
        if (layered)
            gfx.layer(area, drawing);
        else
            drawing(gfx);
        gfx.popClip();
        gfx.setPainter(nullptr);
        return image;
    };
    const QImage direct = frame(false);
    EXPECT_EQ(frame(true), direct);
    EXPECT_EQ(frame(true), direct);
    EXPECT_EQ(painted, 2); // directly, then into the layer once

    ink = rgb(0x0000FF);
    const QImage changed = frame(true);
    EXPECT_EQ(painted, 3);
    EXPECT_NE(changed, direct);
    EXPECT_EQ(changed, frame(false));
}

} // namespace
} // namespace kestrovale
