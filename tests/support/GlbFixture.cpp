// The glTF test fixture writer: JSON chunk and BIN chunk assembled by hand.
#include "support/GlbFixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

namespace kxtest {

namespace {
// Builds a whole GLB in memory. Bin packs the vertex, index, matrix and keyframe arrays into one
// byte string and records a view and an accessor for each, and Bytes wires the returned accessor
// numbers into the JSON document. The document copies the views, accessors and buffer length, so
// each Add has to come before it is built.
struct Bin {
    std::string bytes;
    nlohmann::json views = nlohmann::json::array();
    nlohmann::json accessors = nlohmann::json::array();

    // Returns the new accessor's index. count is in elements, not scalars: nine floats stored as
    // VEC3 have a count of 3.
    template <class T>
    int Add(const std::vector<T>& data, int componentType, const char* type, size_t count) {
        while (bytes.size() % 4) bytes.push_back('\0');
        // Taken after the padding, so each view starts on a multiple of 4. The three 16-bit
        // indices end at byte 102 and the matrices start at 104.
        size_t offset = bytes.size();
        bytes.append(reinterpret_cast<const char*>(data.data()), data.size() * sizeof(T));
        views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", data.size() * sizeof(T)}});
        accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", componentType}, {"count", count},
                             {"type", type}});
        return static_cast<int>(accessors.size()) - 1;
    }
};

void Put32(std::string& s, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    s.append(b, 4);
}
}  // namespace

std::string GlbFixture::Bytes() const {
    Bin bin;
    std::vector<float> pos = {0, 0, 0, 0.5f, 2, 0, -0.5f, 2, 0};
    int posAcc = bin.Add(pos, 5126, "VEC3", 3);
    // glTF requires bounds on POSITION accessors. They are typed by hand, so change them together
    // with pos.
    bin.accessors[posAcc]["min"] = {-0.5, 0, 0};
    bin.accessors[posAcc]["max"] = {0.5, 2, 0};
    // Both sparse parts point at view 0, the positions themselves, so the switch adds no bytes to
    // the buffer.
    if (sparsePositions)
        bin.accessors[posAcc]["sparse"] = {{"count", 1},
                                           {"indices", {{"bufferView", 0}, {"componentType", 5125}}},
                                           {"values", {{"bufferView", 0}}}};
    // The cast keeps the low eight bits: 2 stays 2, past the two-joint skin, but 256 would become
    // 0.
    auto tip = static_cast<uint8_t>(jointOfTip);
    std::vector<uint8_t> joints = {0, 0, 0, 0, tip, 0, 0, 0, tip, 0, 0, 0};
    int jointAcc = bin.Add(joints, 5121, "VEC4", 3);
    std::vector<float> weights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int weightAcc = bin.Add(weights, 5126, "VEC4", 3);
    std::vector<uint16_t> idx = {0, 1, static_cast<uint16_t>(lastIndex)};
    int idxAcc = bin.Add(idx, 5123, "SCALAR", 3);
    // Matrices are column-major. The second moves y by -1, undoing the tip node's translation of
    // +1.
    std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    int ibmAcc = bin.Add(ibm, 5126, "MAT4", 2);

    nlohmann::json animations = nlohmann::json::array();
    for (const auto& [name, degrees] : clips) {
        std::vector<float> times = {0, 1};
        int t = bin.Add(times, 5126, "SCALAR", 2);
        bin.accessors[t]["min"] = {0};
        bin.accessors[t]["max"] = {1};
        // A quaternion takes half the angle, hence 360 and not 180: 90 degrees gives h = 0.785 and
        // a rotation of about (0, 0, 0.707, 0.707).
        float h = degrees * 3.14159265f / 360.0f;
        std::vector<float> rots = {0, 0, 0, 1, 0, 0, std::sin(h), std::cos(h)};
        int r = bin.Add(rots, 5126, "VEC4", 2);
        animations.push_back({{"name", name},
                              {"samplers", {{{"input", t}, {"output", r}, {"interpolation", "LINEAR"}}}},
                              {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}});
    }
    // Order matters: children, scene roots, skin joints and animation targets refer to nodes by
    // position.
    nlohmann::json nodes = {{{"name", "root"}, {"children", {1}}},
                            {{"name", "tip"}, {"translation", {0, 1, 0}}},
                            {{"name", "stick"}, {"mesh", 0}}};
    if (skin) nodes[2]["skin"] = 0;
    nlohmann::json doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0, 2}}}}},
        {"nodes", nodes},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", posAcc}, {"JOINTS_0", jointAcc}, {"WEIGHTS_0", weightAcc}}},
                                      {"indices", idxAcc},
                                      {"material", 0}}}}}}},
        {"materials", {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}}}},
        {"accessors", bin.accessors},
        {"bufferViews", bin.views},
        {"buffers", {{{"byteLength", bin.bytes.size()}}}}};
    if (skin) doc["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", ibmAcc}}};
    // Left out when there are no clips, because glTF does not allow an empty top-level array.
    if (!animations.empty()) doc["animations"] = animations;
    std::string js = doc.dump();
    while (js.size() % 4) js.push_back(' ');
    std::string body = bin.bytes;
    while (body.size() % 4) body.push_back('\0');
    std::string out;
    Put32(out, 0x46546C67);
    Put32(out, 2);
    // The 12-byte file header, then an 8-byte header and the padded body for each of the two
    // chunks.
    Put32(out, static_cast<uint32_t>(12 + 8 + js.size() + 8 + body.size()));
    Put32(out, static_cast<uint32_t>(js.size()));
    out += "JSON";
    out += js;
    Put32(out, static_cast<uint32_t>(body.size()));
    // The explicit length keeps the tag's closing NUL, which += on a literal would drop.
    out.append("BIN\0", 4);
    out += body;
    return out;
}

}  // namespace kxtest
