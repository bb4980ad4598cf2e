// UI tessellation: quads, part-filled images and text into one vertex stream with texture batches.
#include "platform/ui/UiTessellator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kx {
namespace {

using Point = std::array<float, 2>;

// Two triangles that share the diagonal from (x0, y0) to (x1, y1), six vertices in all, as the
// stream has no index buffer.
void Quad(std::vector<Point>& out, float x0, float y0, float x1, float y1) {
    out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
}

// Where a ray from the centre at this angle (degrees, counter-clockwise from +x, y up) leaves the
// square [-1, 1]^2.
Point SquareEdge(double degrees) {
    double a = degrees * std::numbers::pi / 180.0;
    double x = std::cos(a), y = std::sin(a);
    // Dividing by the larger component pushes the point on the circle out to the square: 45
    // degrees gives the corner (1, 1), 30 degrees about (1, 0.58). That component is never below
    // about 0.7, so the division is well defined.
    double m = std::max(std::fabs(x), std::fabs(y));
    return {static_cast<float>(x / m), static_cast<float>(y / m)};
}

void Batch(std::vector<UiBatch>* batches, const std::shared_ptr<const TextureData>& texture, size_t first,
           size_t count) {
    if (count == 0) return;
    if (!batches->empty()) {
        UiBatch& last = batches->back();
        // Only the last batch may grow, and only by vertices that follow it directly, so merging
        // never changes the drawing order. Flat quads have a null texture and merge with each
        // other in the same way.
        if (last.texture == texture && last.firstVertex + last.vertexCount == first) {
            last.vertexCount += count;
            return;
        }
    }
    batches->push_back({texture, first, count});
}

}  // namespace

// Returns triangles in the unit square with y down. Build maps each point to both the rectangle
// and the texture coordinates, so a part-filled image is cropped, not squeezed.
std::vector<Point> UiTessellator::FillTriangles(FillMethod method, float amount, int origin, bool clockwise) {
    std::vector<Point> tris;
    if (method == FillMethod::None || amount >= 1.0f) {
        Quad(tris, 0, 0, 1, 1);
        return tris;
    }
    if (!(amount > 0.0f)) return tris;  // also drops NaN
    switch (method) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the right, other values from the left: an amount of 0.25 covers
            // x from 0.75 to 1, or from 0 to 0.25.
            if (origin == 1) Quad(tris, 1 - amount, 0, 1, 1);
            else Quad(tris, 0, 0, amount, 1);
            break;
        case FillMethod::Vertical:
            // With y down, origin 1 fills from the top edge and other values from the bottom.
            if (origin == 1) Quad(tris, 0, 0, 1, amount);
            else Quad(tris, 0, 1 - amount, 1, 1);
            break;
        case FillMethod::Radial360: {
            // Angles in a y-up square; the sweep starts at the origin's edge midpoint.
            static const double startAngles[4] = {-90.0, 0.0, 90.0, 180.0};
            // Origins 0 to 3 start at the bottom, right, top and left; the clamp keeps other
            // values inside the table.
            double start = startAngles[std::clamp(origin, 0, 3)];
            double sweep = 360.0 * amount * (clockwise ? -1.0 : 1.0);
            double end = start + sweep;
            std::vector<double> angles{start};
            // Corners of the square lie at 45 + 90k degrees; include those inside the sweep.
            double lo = std::min(start, end), hi = std::max(start, end);
            std::vector<double> corners;
            for (int k = -8; k <= 8; ++k) {
                double c = 45.0 + 90.0 * k;
                // The comparisons are strict because start and end are already in the list; a
                // corner equal to one of them would add a triangle without area. Start and sweep
                // together stay within -450 to 540 degrees, which this range of k covers.
                if (c > lo && c < hi) corners.push_back(c);
            }
            // Corners must follow the direction of the sweep, since each neighbouring pair of
            // angles becomes one triangle.
            if (clockwise) std::sort(corners.rbegin(), corners.rend());
            else std::sort(corners.begin(), corners.end());
            angles.insert(angles.end(), corners.begin(), corners.end());
            angles.push_back(end);
            auto toUnit = [](Point p) { return Point{(p[0] + 1) * 0.5f, (1 - p[1]) * 0.5f}; };
            Point center{0.5f, 0.5f};
            // Origin 2, clockwise, amount 0.25 sweeps from 90 to 0 degrees past the corner at 45.
            // The two triangles join the centre to (0.5, 0), (1, 0) and (1, 0.5), which is the top
            // right quarter.
            for (size_t i = 0; i + 1 < angles.size(); ++i) {
                tris.push_back(center);
                tris.push_back(toUnit(SquareEdge(angles[i])));
                tris.push_back(toUnit(SquareEdge(angles[i + 1])));
            }
            break;
        }
        case FillMethod::None: break;
    }
    return tris;
}

// Appends to both vectors without clearing them, so a caller that reuses them for a new frame must
// empty them first.
void UiTessellator::Build(const UiDrawList& list, std::vector<UiVertex>* vertices, std::vector<UiBatch>* batches) {
    for (const UiCommand& command : list.commands) {
        size_t first = vertices->size();
        if (const auto* q = std::get_if<UiQuad>(&command)) {
            const Color& c = q->color;
            for (const Point& p : FillTriangles(q->fillMethod, q->fillAmount, q->fillOrigin, q->fillClockwise)) {
                vertices->push_back({q->rect.x + p[0] * q->rect.width, q->rect.y + p[1] * q->rect.height,
                                     q->uv.x + p[0] * q->uv.width, q->uv.y + p[1] * q->uv.height, c.r, c.g, c.b,
                                     c.a});
            }
            Batch(batches, q->texture, first, vertices->size() - first);
        } else if (const auto* t = std::get_if<UiText>(&command)) {
            // A missing font gives an empty layout; no vertices are added, and Batch ignores the
            // zero count.
            TextLayout layout = TextLayout::Build(TrueTypeFont::Default(t->style.font), t->text, t->style, t->rect);
            const Color& c = t->color;
            for (const TextLayout::GlyphQuad& g : layout.glyphs) {
                const UiVertex corners[4] = {{g.x0, g.y0, g.u0, g.v0, c.r, c.g, c.b, c.a},
                                             {g.x1, g.y0, g.u1, g.v0, c.r, c.g, c.b, c.a},
                                             {g.x1, g.y1, g.u1, g.v1, c.r, c.g, c.b, c.a},
                                             {g.x0, g.y1, g.u0, g.v1, c.r, c.g, c.b, c.a}};
                vertices->insert(vertices->end(),
                                 {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
            }
            // Texts of the same font and pixel size share one atlas texture, so neighbours in the
            // list end up in a single batch.
            Batch(batches, layout.atlas, first, vertices->size() - first);
        }
    }
}

}  // namespace kx
