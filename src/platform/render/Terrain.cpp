// Value noise terrain, deterministic for a seed.
#include "platform/render/Terrain.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {
// Fills a square grid of heights from four octaves of seeded value noise and reads it back by
// interpolation. Rebuild, which Awake also calls, writes the grid and raises the revision;
// SampleHeight turns a world position into grid coordinates and reads a plane over one of the
// cell's two triangles. The noise functions keep no state, so equal field values give an equal
// grid. A changed field reaches the stored heights at the next Rebuild.
[[maybe_unused]] const bool kGroundStyles =
    RegisterEnum<GroundStyle>("GroundStyle", {{"Meadow", 0}, {"Snow", 1}, {"Desert", 2}});

// Unsigned arithmetic lets the products wrap, so negative lattice points are valid input. The low
// 24 bits give a value from 0 to 1, both included.
float Hash(int x, int z, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}
float Smooth(float t) { return t * t * (3 - 2 * t); }
float Noise(float x, float z, int seed) {
    int x0 = static_cast<int>(std::floor(x)), z0 = static_cast<int>(std::floor(z));
    float fx = Smooth(x - x0), fz = Smooth(z - z0);
    float a = Hash(x0, z0, seed), b = Hash(x0 + 1, z0, seed), c = Hash(x0, z0 + 1, seed), d = Hash(x0 + 1, z0 + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}
}  // namespace

void Terrain::Rebuild() {
    // Same lower limit as samples(), so that n - 1 below is at least 1.
    int n = resolution < 2 ? 2 : resolution;
    heights_.assign(static_cast<size_t>(n) * n, 0);
    Vector2 centre(size.x * 0.5f, size.z * 0.5f);
    for (int iz = 0; iz < n; ++iz)
        for (int ix = 0; ix < n; ++ix) {
            float x = ix * size.x / (n - 1), z = iz * size.z / (n - 1);
            float h = 0, amp = 1, freq = 1.0f / 40.0f, total = 0;
            for (int o = 0; o < 4; ++o) {
                h += Noise(x * freq, z * freq, seed + o * 101) * amp;
                total += amp;
                amp *= roughness;
                freq *= 2;
            }
            // With roughness 0.5 the total is 1 + 0.5 + 0.25 + 0.125 = 1.875; dividing by it keeps
            // the height between 0 and size.y.
            h = h / total * size.y;
            if (flatRadius > 0) {
                float d = Vector2::Distance(Vector2(x, z), centre);
                // A flatRadius of 10 gives height 0 up to 10 from the centre, half at 15 and full
                // height from 20.
                float k = Mathf::Clamp01((d - flatRadius) / (flatRadius > 1 ? flatRadius : 1));
                h *= k;
            }
            heights_[static_cast<size_t>(iz) * n + ix] = h;
        }
    ++revision_;
}

const std::vector<float>& Terrain::heights() const { return heights_; }

float Terrain::SampleHeight(Vector3 world) const {
    const int n = samples();
    // The grid is not built yet, or resolution has changed since the last Rebuild; indexing with
    // the new n would miss.
    if (heights_.size() != static_cast<size_t>(n) * n) return 0;
    Vector3 origin = transform()->position();
    float fx = size.x != 0 ? (world.x - origin.x) / size.x * (n - 1) : 0;
    float fz = size.z != 0 ? (world.z - origin.z) / size.z * (n - 1) : 0;
    fx = Mathf::Clamp(fx, 0.f, static_cast<float>(n - 1));
    fz = Mathf::Clamp(fz, 0.f, static_cast<float>(n - 1));
    // The last row and column belong to the cell before them.
    int x0 = std::min(static_cast<int>(fx), n - 2), z0 = std::min(static_cast<int>(fz), n - 2);
    float tx = fx - x0, tz = fz - z0;
    auto H = [&](int x, int z) { return heights_[static_cast<size_t>(z) * n + x]; };
    const float h00 = H(x0, z0), h10 = H(x0 + 1, z0), h01 = H(x0, z0 + 1), h11 = H(x0 + 1, z0 + 1);
    // Triangle (00, 01, 11) where tz >= tx, else (00, 10, 11): a plane over each half.
    if (tz >= tx) return h00 + (h11 - h01) * tx + (h01 - h00) * tz;
    // On the diagonal tx = tz = t, and both planes give h00 + (h11 - h00) * t, so the halves join
    // without a step.
    return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
}

void Terrain::Reflect(TypeBuilder<Terrain>& t) {
    t.field("size", &Terrain::size)
        .field("resolution", &Terrain::resolution)
        .field("seed", &Terrain::seed)
        .field("roughness", &Terrain::roughness)
        .field("flatRadius", &Terrain::flatRadius)
        .field("color", &Terrain::color)
        .field("groundStyle", &Terrain::groundStyle)
        .method("Rebuild", &Terrain::Rebuild);
}

}  // namespace kx

KX_REGISTER(kx::Terrain, kx::Component)
