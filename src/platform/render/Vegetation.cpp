// Plants, far ground and detail texture, all made from seeded hashes so every run grows the same
// world.
#include "platform/render/Vegetation.h"

#include <algorithm>
#include <cmath>

namespace kx {
namespace {

// Grows plant positions, plant meshes, a ring of distant ground and a tiling texture from integer
// hashes, keeping no state between calls. Scatter walks a grid of cells, drops candidates by
// cover, distance, bounds and slope, and takes the height of the rest from HeightAt, on which
// SlopeAt is built too. GrassTuft and Shrub assemble their leaves through AddBlade, while
// HorizonRing extends the edge of the height grid outwards and adds hills from ValueNoise.
// DetailTexture packs four Fbm patterns into the channels of one image.
constexpr float kPi = 3.14159265f;

// The casts to unsigned make negative cells valid input and let the products wrap. A caller that
// needs independent values for one cell changes the seed, as Scatter does with + 7 and + 13.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
// Divides 24 bits by 2^24, so the result can be 0 but stays below 1. Shifting h first draws
// another value from the same hash.
float Unit(uint32_t h) { return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000); }

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Value noise on a lattice; with periods it wraps so a texture made from it tiles.
float ValueNoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0) {
    const float fx = std::floor(x), fy = std::floor(y);
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto at = [&](int ix, int iy) {
        // The second modulo handles negative cells: with a period of 4, -1 % 4 is -1, and adding 4
        // gives 3. Cell 4 becomes 0, so opposite edges of a texture share their lattice values.
        if (periodX > 0) ix = ((ix % periodX) + periodX) % periodX;
        if (periodY > 0) iy = ((iy % periodY) + periodY) % periodY;
        return Unit(Hash(ix, iy, seed));
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Octaves of tiling noise over a texture of `size` pixels, the first octave with `cells` x
// `cellsY` lattice cells across it.
float Fbm(int px, int py, int size, int cells, int cellsY, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const float u = static_cast<float>(px) / static_cast<float>(size) * static_cast<float>(cells);
        const float v = static_cast<float>(py) / static_cast<float>(size) * static_cast<float>(cellsY);
        sum += amp * ValueNoise(u, v, seed + static_cast<uint32_t>(o) * 101u, cells, cellsY);
        norm += amp;
        amp *= 0.5f;
        // The cell count is both the scale and the wrap period, so the two double together and
        // each octave still fits a whole number of cells across the texture.
        cells *= 2;
        cellsY *= 2;
    }
    // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing by that keeps the result within 0..1.
    return sum / norm;
}

// Clamping comes before the cast because a float outside the byte's range has no defined
// conversion. The added 0.5 rounds to nearest: 0.5 becomes 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void AddVertex(MeshData& m, MeshData::Float3 p, MeshData::Float3 n, float u, float v) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back({u, v});
}

MeshData::Float3 Normalized(MeshData::Float3 v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector of almost no length turns into straight up instead of a division by zero.
    return l > 1e-9f ? MeshData::Float3{v[0] / l, v[1] / l, v[2] / l} : MeshData::Float3{0, 1, 0};
}

// A blade or leaf: a strip from `root` along `dir` (length), `width` wide at the root tapering to
// a point, bent by `bend` (a sideways offset that grows with height), in `segments` pieces.
void AddBlade(MeshData& m, MeshData::Float3 root, MeshData::Float3 dir, MeshData::Float3 side, float length,
              float width, MeshData::Float3 bend, int segments, float vScale) {
    // Indices count from the start of the mesh, so this offset lets many blades share one mesh.
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    // One normal, dir x side, serves the whole blade; the bend does not change it.
    const MeshData::Float3 n = Normalized({dir[1] * side[2] - dir[2] * side[1], dir[2] * side[0] - dir[0] * side[2],
                                           dir[0] * side[1] - dir[1] * side[0]});
    for (int s = 0; s <= segments; ++s) {
        const float t = static_cast<float>(s) / static_cast<float>(segments);
        const float w = width * (1 - t) * 0.5f;
        // Squaring leaves the root in place and puts most of the bend near the tip: a quarter of
        // it at half length, all of it at the end.
        const float b = t * t;
        MeshData::Float3 c{root[0] + dir[0] * length * t + bend[0] * b, root[1] + dir[1] * length * t + bend[1] * b,
                           root[2] + dir[2] * length * t + bend[2] * b};
        AddVertex(m, {c[0] - side[0] * w, c[1] - side[1] * w, c[2] - side[2] * w}, n, 0, t * vScale);
        // The tip has no width, so it gets a single vertex. Two segments thus make 5 vertices and
        // 3 triangles, and the index loop below closes its last piece with one triangle.
        if (s < segments) AddVertex(m, {c[0] + side[0] * w, c[1] + side[1] * w, c[2] + side[2] * w}, n, 1, t * vScale);
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = first + static_cast<uint32_t>(s * 2);
        if (s + 1 < segments) {
            m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        } else {
            m.indices.insert(m.indices.end(), {a, a + 2, a + 1});
        }
    }
}

// How a style grows: the share of grid cells with a plant and the share of those that are shrubs.
struct Growth {
    // maxSlope is on SlopeAt's scale, 1 minus the normal's y: 0.36 allows a normal with y down to
    // 0.64, a tilt of about 50 degrees.
    float cover, shrubs, maxSlope;
};
Growth GrowthOf(GroundStyle style) {
    switch (style) {
        case GroundStyle::Snow: return {0.07f, 0.8f, 0.3f};
        case GroundStyle::Desert: return {0.14f, 0.35f, 0.32f};
        case GroundStyle::Meadow: break;
    }
    // Meadow, and a value that matches no case, end up here.
    return {0.92f, 0.035f, 0.36f};
}

}  // namespace

float Vegetation::HeightAt(const RenderGround& g, float x, float z) {
    if (!g.heights || g.samples < 2 || g.heights->size() < static_cast<size_t>(g.samples) * g.samples) return 0;
    // Positions beyond the ground are clamped to its nearest edge.
    const float fx = std::clamp((x - g.origin.x) / g.sizeX, 0.0f, 1.0f) * static_cast<float>(g.samples - 1);
    const float fz = std::clamp((z - g.origin.z) / g.sizeZ, 0.0f, 1.0f) * static_cast<float>(g.samples - 1);
    // Stopping at samples - 2 keeps the reads at c + 1 and r + 1 inside the grid. With 65 samples
    // a point on the far edge has fx = 64, giving c = 63 and tx = 1.
    const int c = std::min(static_cast<int>(fx), g.samples - 2), r = std::min(static_cast<int>(fz), g.samples - 2);
    const float tx = fx - static_cast<float>(c), tz = fz - static_cast<float>(r);
    const auto& h = *g.heights;
    const size_t n = static_cast<size_t>(g.samples);
    const float a = h[r * n + c], b = h[r * n + c + 1], cc = h[(r + 1) * n + c], d = h[(r + 1) * n + c + 1];
    // Blends all four corners, unlike Terrain::SampleHeight with its two flat triangles: the two
    // agree on cell edges but can differ inside a cell.
    return (a + (b - a) * tx) + ((cc + (d - cc) * tx) - (a + (b - a) * tx)) * tz;
}

float Vegetation::SlopeAt(const RenderGround& g, float x, float z) {
    // One cell along x serves as the step for both directions, with a lower limit of 0.01.
    const float e = std::max(g.sizeX / static_cast<float>(std::max(g.samples - 1, 1)), 0.01f);
    // Differences within the grid, one-sided at its edges.
    const float x0 = std::max(x - e, g.origin.x), x1 = std::min(x + e, g.origin.x + g.sizeX);
    const float z0 = std::max(z - e, g.origin.z), z1 = std::min(z + e, g.origin.z + g.sizeZ);
    // Divides by the distance really spanned, which is shorter at an edge. Where clamping leaves
    // no span, that direction counts as flat.
    const float dx = x1 > x0 ? (HeightAt(g, x1, z) - HeightAt(g, x0, z)) / (x1 - x0) : 0.0f;
    const float dz = z1 > z0 ? (HeightAt(g, x, z1) - HeightAt(g, x, z0)) / (z1 - z0) : 0.0f;
    // The surface normal's y is 1 / sqrt(1 + dx^2 + dz^2). A rise of 1 over 1 gives 1 - 0.707 =
    // 0.293, which still passes the limit of each style in GrowthOf.
    return 1.0f - 1.0f / std::sqrt(1 + dx * dx + dz * dz);
}

std::vector<Vegetation::Instance> Vegetation::Scatter(const RenderGround& g, float cx, float cz, float radius,
                                                      float density) {
    std::vector<Instance> out;
    if (!g.heights || g.samples < 2 || density <= 0 || radius <= 0) return out;
    const Growth growth = GrowthOf(g.style);
    // Each cell offers one candidate, so its area is 1 / density: a density of 4 makes cells 0.5
    // wide.
    const float step = 1.0f / std::sqrt(density);
    const int i0 = static_cast<int>(std::floor((cx - radius) / step)), i1 = static_cast<int>(std::ceil((cx + radius) / step));
    const int j0 = static_cast<int>(std::floor((cz - radius) / step)), j1 = static_cast<int>(std::ceil((cz + radius) / step));
    // A world-fixed grid: the same cell grows the same plant whatever the eye's position.
    const uint32_t seed = static_cast<uint32_t>(std::lround(step * 1000.0f));
    // An estimate of the result, circle area times density times cover, to save reallocations; the
    // vector may still grow past it.
    out.reserve(static_cast<size_t>(kPi * radius * radius * density * growth.cover) + 16);
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const uint32_t h = Hash(i, j, seed);
            // The cheapest test comes first, so a bare cell costs a single hash.
            if (Unit(h) > growth.cover) continue;
            const uint32_t h2 = Hash(i, j, seed + 7u);
            const float x = (static_cast<float>(i) + Unit(h2)) * step;
            // Rotating by 8 bits makes z use the upper 24 bits of h2 where x used the lower 24, so
            // the two offsets differ.
            const float z = (static_cast<float>(j) + Unit(h2 >> 8 | h2 << 24)) * step;
            const float dx = x - cx, dz = z - cz;
            // The cell range covers a square around the circle; this drops its corners, measured
            // at the jittered position.
            if (dx * dx + dz * dz > radius * radius) continue;
            if (x < g.origin.x || z < g.origin.z || x > g.origin.x + g.sizeX || z > g.origin.z + g.sizeZ) continue;
            // Last of the tests because it costs up to four height lookups.
            if (SlopeAt(g, x, z) > growth.maxSlope) continue;
            const uint32_t h3 = Hash(i, j, seed + 13u);
            Instance p;
            p.x = x;
            p.z = z;
            p.y = g.origin.y + HeightAt(g, x, z);
            p.kind = Unit(h3) < growth.shrubs ? 1.0f : 0.0f;
            // Scale runs from 0.7 to 1.3, and tint below from 0.8 to 1.2.
            p.scale = 0.7f + 0.6f * Unit(h3 >> 4);
            p.angle = Unit(h3 >> 9) * 2 * kPi;
            p.tint = 0.8f + 0.4f * Unit(h2 >> 5);
            p.phase = Unit(h) * 2 * kPi;
            out.push_back(p);
        }
    }
    return out;
}

MeshData Vegetation::GrassTuft() {
    MeshData m;
    constexpr int kBlades = 5;
    for (int b = 0; b < kBlades; ++b) {
        const float a = static_cast<float>(b) / kBlades * 2 * kPi + 0.4f * static_cast<float>(b % 3);
        // The remainders vary the blades without a random source: the radii run 0.03, 0.13, 0.08,
        // 0.03, 0.13 and the lengths below 0.36, 0.57, 0.50, 0.43, 0.36.
        const float r = 0.03f + 0.05f * static_cast<float>((b * 5) % 3);
        const float ca = std::cos(a), sa = std::sin(a);
        const float length = 0.36f + 0.07f * static_cast<float>((b * 7) % 4);
        const float lean = 0.12f + 0.04f * static_cast<float>(b % 2);
        // The side vector is at right angles to the outward direction, so the blade's flat face
        // looks away from the middle, and the bend carries its tip out and down.
        AddBlade(m, {ca * r, 0, sa * r}, Normalized({ca * lean, 1, sa * lean}), {-sa, 0, ca}, length, 0.05f,
                 {ca * 0.09f, -0.04f, sa * 0.09f}, 2, 1.0f);
    }
    m.RecalculateBounds();
    return m;
}

MeshData Vegetation::Shrub() {
    MeshData m;
    constexpr int kLeaves = 9;
    for (int b = 0; b < kLeaves; ++b) {
        const float a = static_cast<float>(b) * 2.39996f;  // golden angle: leaves spread evenly
        const float ca = std::cos(a), sa = std::sin(a);
        // Steepness cycles through 0.5, 0.95, 0.8 and 0.65, so neighbouring leaves rise at
        // different angles.
        const float up = 0.5f + 0.45f * static_cast<float>((b * 3) % 4) / 3.0f;
        const float base = 0.04f * static_cast<float>(b % 3);
        AddBlade(m, {ca * 0.05f, base, sa * 0.05f}, Normalized({ca, up, sa}), {-sa, 0, ca},
                 0.42f + 0.05f * static_cast<float>(b % 4), 0.2f, {ca * 0.1f, -0.1f, sa * 0.1f}, 2, 0.9f);
    }
    m.RecalculateBounds();
    return m;
}

MeshData Vegetation::HorizonRing(const RenderGround& g, float reach) {
    MeshData m;
    const int n = g.samples;
    if (!g.heights || n < 2 || g.heights->size() < static_cast<size_t>(n) * n) return m;
    const float stepX = g.sizeX / static_cast<float>(n - 1), stepZ = g.sizeZ / static_cast<float>(n - 1);
    // The edge, once around, every second sample.
    std::vector<std::pair<int, int>> edge;
    const int stride = n > 20 ? 2 : 1;
    // Each of the four loops starts at a corner and stops short of the next, so no corner appears
    // twice. With 65 samples and a stride of 2 that makes 4 * 32 = 128 points.
    for (int c = 0; c < n - 1; c += stride) edge.push_back({c, 0});
    for (int r = 0; r < n - 1; r += stride) edge.push_back({n - 1, r});
    for (int c = n - 1; c > 0; c -= stride) edge.push_back({c, n - 1});
    for (int r = n - 1; r > 0; r -= stride) edge.push_back({0, r});
    // Far hills: low rolls in a meadow, dunes in the desert, mountains behind the snow.
    float amplitude = 40, frequency = 1.0f / 700.0f;
    if (g.style == GroundStyle::Snow) amplitude = 260, frequency = 1.0f / 900.0f;
    if (g.style == GroundStyle::Desert) amplitude = 45, frequency = 1.0f / 450.0f;
    // Distances from the terrain's edge, which must increase: rows are joined in this order, so a
    // reach below 1600 would fold the last one back.
    const float rows[] = {0, 25, 80, 200, 450, 900, 1600, reach};
    const int rowCount = static_cast<int>(std::size(rows));
    const float midX = g.sizeX * 0.5f, midZ = g.sizeZ * 0.5f;
    float edgeMean = 0;
    for (auto [c, r] : edge) edgeMean += (*g.heights)[static_cast<size_t>(r) * n + c];
    edgeMean /= static_cast<float>(edge.size());
    for (auto [c, r] : edge) {
        const float x = static_cast<float>(c) * stepX, z = static_cast<float>(r) * stepZ;
        float dx = x - midX, dz = z - midZ;
        const float l = std::sqrt(dx * dx + dz * dz);
        dx /= l;
        dz /= l;
        const float h0 = (*g.heights)[static_cast<size_t>(r) * n + c];
        for (int k = 0; k < rowCount; ++k) {
            const float d = rows[k];
            const float px = x + dx * d, pz = z + dz * d;
            float hills = 0, amp = 1, norm = 0, f = frequency;
            for (int o = 0; o < 4; ++o) {
                // Noise is sampled at world positions, hence the added origin, although the
                // vertices stay in local space.
                hills += amp * ValueNoise((px + g.origin.x) * f, (pz + g.origin.z) * f, 977u + static_cast<uint32_t>(o));
                norm += amp;
                amp *= 0.45f;
                f *= 2.1f;
            }
            hills /= norm;
            // Near the edge the ground carries on from the terrain, then the hills rise.
            const float t = Smooth(std::clamp(d / 700.0f, 0.0f, 1.0f));
            // No hills up to 150, full height from 1550: at 900 a meadow has 40 * 750 / 1400 =
            // 21.4.
            const float rise = amplitude * std::clamp((d - 150.0f) / 1400.0f, 0.0f, 1.0f);
            // Row 0 has neither blend, hills nor drop, so it meets the terrain's edge exactly at
            // h0. Squaring the noise flattens the low parts and leaves the peaks.
            const float h = h0 + (edgeMean - h0) * t + rise * hills * hills * 1.6f - (d > 0 ? 0.05f : 0.0f);
            // The upward normal is a placeholder that the last pass overwrites.
            AddVertex(m, {px, h, pz}, {0, 1, 0}, 0, 0);
        }
    }
    const uint32_t count = static_cast<uint32_t>(edge.size());
    for (uint32_t i = 0; i < count; ++i) {
        // The modulo joins the last edge point to the first and closes the ring.
        const uint32_t j = (i + 1) % count;
        for (int k = 0; k + 1 < rowCount; ++k) {
            // Vertices lie edge point by edge point, rowCount for each: point 2, row 3 is vertex 2
            // * 8 + 3 = 19.
            uint32_t a = i * rowCount + k, b = i * rowCount + k + 1, c = j * rowCount + k, d = j * rowCount + k + 1;
            // Wound so the face normal points up whichever way round the edge runs.
            const auto& pa = m.positions[a];
            const auto& pb = m.positions[b];
            const auto& pc = m.positions[c];
            const float ny = (pb[2] - pa[2]) * (pc[0] - pa[0]) - (pb[0] - pa[0]) * (pc[2] - pa[2]);
            if (ny >= 0) m.indices.insert(m.indices.end(), {a, b, c, c, b, d});
            else m.indices.insert(m.indices.end(), {a, c, b, c, d, b});
        }
    }
    // Smooth normals from the faces around each vertex.
    std::vector<MeshData::Float3> acc(m.positions.size(), {0, 0, 0});
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto& a = m.positions[m.indices[t]];
        const auto& b = m.positions[m.indices[t + 1]];
        const auto& c = m.positions[m.indices[t + 2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product is left at its own length, twice the triangle's area, so larger faces
        // weigh more in the shared normals.
        const float f[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k)
            for (int e = 0; e < 3; ++e) acc[m.indices[t + k]][e] += f[e];
    }
    for (size_t i = 0; i < acc.size(); ++i) m.normals[i] = Normalized(acc[i]);
    m.RecalculateBounds();
    return m;
}

std::shared_ptr<TextureData> Vegetation::DetailTexture(int size, uint32_t seed) {
    auto t = std::make_shared<TextureData>(size, size);
    auto& px = t->pixels();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fine = Fbm(x, y, size, 64, 64, 2, seed);
            float clumps = Fbm(x, y, size, 12, 12, 3, seed + 1000u);
            // Raises the contrast: noise of 0.25 or less becomes 0, and 0.75 or more becomes 1.
            clumps = Smooth(std::clamp((clumps - 0.25f) * 2.0f, 0.0f, 1.0f));
            // Many cells across and few down stretch the noise into streaks along y.
            const float streaks = Fbm(x, y, size, 48, 3, 3, seed + 2000u);
            const float patches = Fbm(x, y, size, 4, 4, 4, seed + 3000u);
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = Byte(fine);
            p[1] = Byte(clumps);
            // Spreads the values around the middle, 0.7 to 0.86 for instance; Byte cuts off what
            // overshoots.
            p[2] = Byte((streaks - 0.5f) * 1.8f + 0.5f);
            p[3] = Byte((patches - 0.5f) * 1.6f + 0.5f);
        }
    }
    t->repeat = true;
    t->linearFilter = true;
    return t;
}

}  // namespace kx
