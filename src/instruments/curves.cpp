#include "instruments/curves.h"

#include "render/gfx.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kestrovale {

namespace {

// Short enough that stroking stays cheap, long enough that the calls stay few.
constexpr std::size_t pieceLength = 48;
// Up to one point in this many columns a curve is stroked; denser ones are drawn by columns.
constexpr float columnsPerStrokedPoint = 4;

// The vertical extent a curve covers in one pixel column.
struct Band {
    float top = std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();

    void extend(float y) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The column of x held just outside first … last, so that a point far off (or at infinity)
// converts without overflow.
int heldColumn(float x, int first, int last) {
    return int(std::clamp(std::floor(double(x)), double(first) - 1, double(last) + 1));
}

// The bands of the columns from `first` on that the polyline crosses, each segment split where it
// passes from one column to the next. A segment with an end that is no number is left out.
std::vector<Band> columnBands(std::span<const FloatPoint> points, int first, int last) {
    std::vector<Band> bands(std::size_t(last - first + 1));
    const auto extend = [&](int column, float y) {
        if (column >= first && column <= last) bands[std::size_t(column - first)].extend(y);
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const FloatPoint a = points[i], b = points[i + 1];
        if (std::isnan(a.x) || std::isnan(b.x)) continue;
        const int columnA = heldColumn(a.x, first, last), columnB = heldColumn(b.x, first, last);
        if (b.x - a.x < 1 && columnA != columnB) {
            // A jump between samples less than a pixel apart is one vertical stroke in the column
            // of its middle: split at the boundary it would look like a step in the signal.
            const int middle = heldColumn((a.x + b.x) / 2, first, last);
            extend(middle, a.y);
            extend(middle, b.y);
            extend(columnA, a.y);
            extend(columnB, b.y);
            continue;
        }
        const int from = std::max(first, columnA), to = std::min(last, columnB);
        for (int c = from; c <= to; ++c) {
            const float left = std::max(a.x, float(c)), right = std::min(b.x, float(c + 1));
            const auto yAt = [&](float x) {
                return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : a.y;
            };
            extend(c, b.x > a.x ? yAt(left) : a.y);
            extend(c, b.x > a.x ? yAt(right) : b.y);
        }
    }
    return bands;
}

} // namespace

void drawCurve(Gfx& gfx, std::span<const FloatPoint> points, Color color, float width) {
    for (std::size_t start = 0; start + 1 < points.size(); start += pieceLength)
        gfx.drawPolyline(points.subspan(start, std::min(pieceLength + 1, points.size() - start)), color,
                         width, false);
}

void drawSampledCurve(Gfx& gfx, std::span<const FloatPoint> points, Color color, float width, float left,
                      float right) {
    if (float(points.size()) * columnsPerStrokedPoint <= right - left)
        return drawCurve(gfx, points, color, width);
    const int first = int(std::floor(left)), last = int(std::floor(right));
    const std::vector<Band> bands = columnBands(points, first, last);
    // A column is one pixel wide; its band reaches a little into its neighbours so that a steep
    // edge is as thick as a stroke.
    const float half = width / 2, reach = std::max(0.0f, (width - 1) / 2);
    // Neighbouring columns with the same band (a flat stretch) make one rectangle.
    for (std::size_t i = 0; i < bands.size();) {
        std::size_t end = i + 1;
        while (end < bands.size() && bands[end].top == bands[i].top && bands[end].bottom == bands[i].bottom)
            ++end;
        if (bands[i].top <= bands[i].bottom) {
            const float x = float(first) + float(i);
            gfx.drawRoundRect(
                {x - reach, bands[i].top - half, x + float(end - i) + reach, bands[i].bottom + half}, 0,
                color, 0, true);
        }
        i = end;
    }
}

} // namespace kestrovale
