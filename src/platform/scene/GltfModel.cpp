// The glTF adapter: the only file that sees tinygltf. Reads a .glb into a Model (skinned
// primitives, skeleton, clips), checking every index and byte range, and converts glTF's
// right-handed space (+x left of a model facing +z) to ours by mirroring x.
#include "platform/scene/Model.h"

#include <nlohmann/json.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_JSON
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "platform/scene/Reflection.h"

namespace kx {

namespace {

// Couples the parsed glTF with its file name, so a failed check can throw a LoadError that says
// which file and what was being read. It holds references only, so both must outlive it, and a
// View points straight into the glTF's buffers without copying.
struct Reader {
    const tinygltf::Model& g;
    const std::string& file;

    [[noreturn]] void Fail(const std::string& why) const { throw LoadError(file + ": " + why); }

    // The bytes of element i of an accessor, checked against its buffer.
    struct View {
        // The address of element 0, with both byte offsets already added; element i starts at data
        // + i * stride.
        const unsigned char* data = nullptr;
        size_t stride = 0, count = 0;
        int componentType = 0, components = 0;
        bool normalized = false;
    };

    // Follows accessor to buffer view to buffer, checking each index before it is used to
    // subscript. The callers' loops then read elements 0 to count - 1 without further range
    // checks, so a new way of reading accessors should come through here too.
    View Access(int index, const char* what) const {
        if (index < 0 || index >= static_cast<int>(g.accessors.size()))
            Fail(std::string(what) + ": accessor " + std::to_string(index) + " does not exist");
        const auto& a = g.accessors[index];
        if (a.sparse.isSparse) Fail(std::string(what) + ": sparse accessors are not supported");
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size()))
            Fail(std::string(what) + ": accessor " + std::to_string(index) + " has no buffer view");
        const auto& bv = g.bufferViews[a.bufferView];
        if (bv.buffer < 0 || bv.buffer >= static_cast<int>(g.buffers.size()))
            Fail(std::string(what) + ": buffer view " + std::to_string(a.bufferView) + " has no buffer");
        const auto& buf = g.buffers[bv.buffer].data;
        int comps = tinygltf::GetNumComponentsInType(a.type);
        int size = tinygltf::GetComponentSizeInBytes(a.componentType);
        if (comps <= 0 || size <= 0) Fail(std::string(what) + ": accessor " + std::to_string(index) + " has a bad type");
        size_t elem = static_cast<size_t>(comps) * static_cast<size_t>(size);
        // A byteStride of 0 means the elements are tightly packed, so the step is the element's
        // own size.
        size_t stride = bv.byteStride ? bv.byteStride : elem;
        if (stride < elem) Fail(std::string(what) + ": byte stride smaller than an element");
        size_t start = bv.byteOffset + a.byteOffset;
        // The last element needs its own bytes but no padding after it. Three float vectors of 12
        // bytes at stride 16 end 16 * 2 + 12 = 44 bytes after the start, not 48. An empty accessor
        // ends where it starts, which also keeps count - 1 from wrapping round.
        size_t end = a.count ? start + stride * (a.count - 1) + elem : start;
        // The view must lie within its buffer and the accessor within its view. Testing against
        // the view as well stops an accessor from reading bytes that belong to its neighbours.
        if (bv.byteOffset + bv.byteLength > buf.size() || end > bv.byteOffset + bv.byteLength || end < start)
            Fail(std::string(what) + ": accessor " + std::to_string(index) + " reads past its buffer");
        return {buf.data() + start, stride, a.count, a.componentType, comps, a.normalized};
    }

    // Reads one component as a float, whatever its stored type. Normalized integers are scaled to
    // 0..1 or -1..1, others keep their plain value. Neither i nor c is checked here: the caller
    // keeps them below the view's count and components.
    static float Component(const View& v, size_t i, int c) {
        const unsigned char* p = v.data + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied with memcpy because the address comes from offsets in the file and need
                // not be aligned for a float; the wider integer cases do the same.
                std::memcpy(&f, p + c * 4, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                float f = p[c];
                return v.normalized ? f / 255.0f : f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + c * 2, 2);
                return v.normalized ? s / 65535.0f : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p + c * 4, 4);
                return static_cast<float>(u);
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto b = static_cast<int8_t>(p[c]);
                // The signed range has one more negative step than positive ones: -128 / 127 is
                // about -1.008, so the result is held at -1. The 16-bit case below does likewise
                // for -32768.
                return v.normalized ? std::max(b / 127.0f, -1.0f) : b;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p + c * 2, 2);
                return v.normalized ? std::max(s / 32767.0f, -1.0f) : s;
            }
        }
        return 0;
    }

    // Vertex indices are read as integers rather than through Component, because a float holds
    // whole numbers exactly only up to 16777216; index 16777217 would come back as its neighbour.
    static uint32_t Index(const View& v, size_t i) {
        const unsigned char* p = v.data + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                return s;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p, 4);
                return u;
            }
        }
        return 0;
    }

    // Access plus a check of the shape, for data with one fixed layout. Attributes that may be
    // stored in several component types call Access directly and test the view themselves.
    View Expect(int index, const char* what, int components, bool floatOnly) const {
        View v = Access(index, what);
        if (v.components != components)
            Fail(std::string(what) + ": expected " + std::to_string(components) + " components");
        if (floatOnly && v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Fail(std::string(what) + ": expected floats");
        return v;
    }
};

// glTF to engine space: mirror x.
Vector3 Mirror(Vector3 v) { return {-v.x, v.y, v.z}; }
// A rotation axis does not mirror like a position: with x flipped, turns about x keep their sense
// while turns about y and z reverse. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0,
// -0.707, 0, 0.707).
Quaternion Mirror(Quaternion q) { return Quaternion::Normalize({q.x, -q.y, -q.z, q.w}); }
// Computes S * m * S, where S flips x, so the result takes mirrored input to mirrored output. It
// must agree with the vector and quaternion versions, or bind matrices, rest poses and clips would
// no longer fit together.
Matrix4x4 Mirror(const Matrix4x4& m) {
    Matrix4x4 r = m;
    for (int k = 0; k < 4; ++k) {
        // Row 0 and column 0 are each negated once. Element (0, 0) is hit by both and keeps its
        // sign, while the x translation at (0, 3) is hit once and flips.
        r(0, k) = -r(0, k);
        r(k, 0) = -r(k, 0);
    }
    return r;
}

// The caller makes sure that there are 16 numbers; NodeMatrix tests the size first.
Matrix4x4 FromGltf(const std::vector<double>& a) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(a[i]);  // both column-major
    return m;
}

// Splits a matrix into position, rotation and scale. The lengths of the three basis columns are
// the scale, and the columns divided by those lengths give the rotation.
JointPose PoseFromMatrix(const Matrix4x4& m) {
    JointPose p;
    p.position = m.GetPosition();
    Vector3 cx(m(0, 0), m(1, 0), m(2, 0)), cy(m(0, 1), m(1, 1), m(2, 1)), cz(m(0, 2), m(1, 2), m(2, 2));
    p.scale = {cx.magnitude(), cy.magnitude(), cz.magnitude()};
    // With a zero-length column there is no direction to recover and the division would fail, so
    // the rotation keeps the JointPose default.
    if (p.scale.x > 0 && p.scale.y > 0 && p.scale.z > 0)
        p.rotation = Quaternion::FromBasis(cx / p.scale.x, cy / p.scale.y, cz / p.scale.z);
    return p;
}

// A node's local transform in glTF space.
Matrix4x4 NodeMatrix(const tinygltf::Node& n) {
    // A full matrix takes precedence over separate parts. Without one, a part that is absent
    // counts as no translation, no rotation or a scale of 1.
    if (n.matrix.size() == 16) return FromGltf(n.matrix);
    Vector3 t, s(1, 1, 1);
    Quaternion r = Quaternion::identity();
    if (n.translation.size() == 3) t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.rotation.size() == 4)
        r = Quaternion::Normalize({float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])});
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    return Matrix4x4::TRS(t, r, s);
}

}  // namespace

// Works in stages that build on each other: parse, find the joint hierarchy, order the joints,
// then read primitives and clips using that order. Problems found by the checks are thrown as
// LoadError. Since out is filled along the way, a caller that catches one must not use what out
// holds by then.
void Model::Read(const std::string& bytes, const std::string& file, Model& out) {
    tinygltf::TinyGLTF loader;
    // Textures are not used by the renderer yet: images are accepted and ignored, never decoded.
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                             int, void*) { return true; },
                          nullptr);
    // A model is one self-contained file: no other file is opened on its behalf.
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string&, void*) { return false; };
    fs.ExpandFilePath = [](const std::string& p, void*) { return p; };
    // Reports the refusal through err, which ends up in the LoadError text, so that someone who
    // exported a model with separate buffers learns what to change.
    fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string& p, void*) {
        if (err) *err += "external file \"" + p + "\" refused; a model keeps its buffers inside the .glb";
        return false;
    };
    fs.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
        return false;
    };
    loader.SetFsCallbacks(fs);

    tinygltf::Model g;
    std::string err, warn;
    // The loader takes the length as an unsigned int, so this has to come before the cast below; a
    // longer file would otherwise be cut to the low 32 bits of its size.
    if (bytes.size() > 0xffffffffu) throw LoadError(file + ": file too large");
    bool ok = false;
    // An exception from the parser leaves ok false and adds its text to err, so both kinds of
    // failure share the one report below.
    try {
        ok = loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned int>(bytes.size()), "");
    } catch (const std::exception& e) {
        err += e.what();
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        throw LoadError(file + ": not a readable glTF 2.0 binary: " + (err.empty() ? std::string("unknown reason") : err));
    }
    // rfind with position 0 can match only at the start, so this is a prefix test: "2.0" passes,
    // "1.0" and "20.0" do not.
    if (g.asset.version.rfind("2.", 0) != 0) throw LoadError(file + ": glTF version " + g.asset.version + ", expected 2.x");
    Reader r{g, file};
    if (g.skins.empty()) r.Fail("no skin (a model needs a skeleton)");
    // Only the first skin is read. Mesh nodes that use another one are passed over further down.
    const tinygltf::Skin& skin = g.skins[0];
    if (skin.joints.empty()) r.Fail("the skin has no joints");
    const int nodeCount = static_cast<int>(g.nodes.size());

    // Parents of nodes.
    std::vector<int> parentOf(nodeCount, -1);
    for (int i = 0; i < nodeCount; ++i)
        for (int c : g.nodes[i].children) {
            if (c < 0 || c >= nodeCount) r.Fail("node " + std::to_string(i) + " has a child that does not exist");
            // With at most one parent per node, the walk from a node to its root is a single path
            // that parentOf can describe.
            if (parentOf[c] != -1) r.Fail("node " + std::to_string(c) + " has two parents");
            parentOf[c] = i;
        }
    // Also decides later which animation channels matter: a channel whose target node is not in
    // this map is skipped.
    std::map<int, int> skinIndex;  // node -> index in skin.joints
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        int n = skin.joints[j];
        if (n < 0 || n >= nodeCount) r.Fail("skin joint " + std::to_string(j) + " names no node");
        // A node listed twice would have two skin indices, and this map could keep only one of
        // them.
        if (!skinIndex.emplace(n, static_cast<int>(j)).second) r.Fail("skin lists a joint twice");
    }
    // Each joint's nearest joint ancestor; joints reordered so parents come first.
    std::vector<int> jointParent(skin.joints.size(), -1);
    for (size_t j = 0; j < skin.joints.size(); ++j) {
        int steps = 0;
        for (int p = parentOf[skin.joints[j]]; p != -1; p = parentOf[p]) {
            // A node has fewer than nodeCount ancestors, so a longer walk must be going round in a
            // ring. Single parents alone do not rule that out: nodes 0 and 1 can each be the
            // other's child.
            if (++steps > nodeCount) r.Fail("the node tree has a cycle");
            if (auto it = skinIndex.find(p); it != skinIndex.end()) {
                // This is an index into skin.joints, not a node number and not yet the final joint
                // number. Nodes between the two joints that are not joints themselves are stepped
                // over.
                jointParent[j] = it->second;
                break;
            }
        }
    }
    // order and remap are inverses of each other. Data that the file stores by skin index, such as
    // JOINTS_0 and the bind matrices, has to pass through one of them to match out.joints.
    std::vector<int> order;  // new index -> skin index
    std::vector<int> remap(skin.joints.size(), -1);
    // Numbers a joint before its children, so a parent's new index is lower than theirs. If skin
    // joint 0 is the child of skin joint 1, joint 1 is visited first: order is {1, 0} and remap is
    // {1, 0}. Model::ModelSpace depends on this order.
    std::function<void(int)> visit = [&](int j) {
        remap[j] = static_cast<int>(order.size());
        order.push_back(j);
        for (size_t k = 0; k < skin.joints.size(); ++k)
            if (jointParent[k] == j) visit(static_cast<int>(k));
    };
    for (size_t j = 0; j < skin.joints.size(); ++j)
        if (jointParent[j] == -1) visit(static_cast<int>(j));

    // Identity stands when the skin gives no matrices, which is the default glTF defines. The
    // array stays in skin order and is looked up with j below.
    std::vector<Matrix4x4> inverseBind(skin.joints.size(), Matrix4x4::identity());
    if (skin.inverseBindMatrices >= 0) {
        Reader::View v = r.Expect(skin.inverseBindMatrices, "inverse bind matrices", 16, true);
        // More matrices than joints are accepted and the surplus is not read.
        if (v.count < skin.joints.size()) r.Fail("fewer inverse bind matrices than joints");
        for (size_t j = 0; j < skin.joints.size(); ++j)
            for (int k = 0; k < 16; ++k) inverseBind[j].m[k] = Reader::Component(v, j, k);
    }
    out.joints.clear();
    // Goes through the new order, so the position at which a joint is pushed equals its remap
    // value.
    for (int j : order) {
        ModelJoint mj;
        const tinygltf::Node& n = g.nodes[skin.joints[j]];
        // The fallback name uses the skin index, not the position in out.joints, so it follows the
        // file's own numbering.
        mj.name = n.name.empty() ? "joint" + std::to_string(j) : n.name;
        mj.parent = jointParent[j] == -1 ? -1 : remap[jointParent[j]];
        Matrix4x4 local = NodeMatrix(n);
        // A root joint's non-joint ancestors (an armature node) fold into its rest pose.
        if (mj.parent == -1) {
            int steps = 0;
            for (int p = parentOf[skin.joints[j]]; p != -1; p = parentOf[p]) {
                if (++steps > nodeCount) r.Fail("the node tree has a cycle");
                // Each ancestor is multiplied on the left, from the nearest outwards, giving top *
                // ... * parent * joint. Clip keys replace parts of the rest pose and do not get
                // this product.
                local = NodeMatrix(g.nodes[p]) * local;
            }
        }
        // Mirrored as a whole matrix before it is split, so the ancestors above can be combined in
        // plain glTF space.
        mj.rest = PoseFromMatrix(Mirror(local));
        mj.inverseBind = Mirror(inverseBind[j]);
        out.joints.push_back(mj);
    }
    // Model::FindJoint returns the first match, so a second joint of the same name could never be
    // found. This also catches a generated name that equals a real one.
    for (size_t a = 0; a < out.joints.size(); ++a)
        for (size_t b = a + 1; b < out.joints.size(); ++b)
            if (out.joints[a].name == out.joints[b].name) r.Fail("two joints are named \"" + out.joints[a].name + "\"");

    // The skinned meshes: every node that uses skin 0.
    out.primitives.clear();
    for (int i = 0; i < nodeCount; ++i) {
        const tinygltf::Node& n = g.nodes[i];
        // The node's own transform is not applied: in glTF a skinned mesh is placed by its joints,
        // not by the node that carries it.
        if (n.mesh < 0 || n.skin != 0) continue;
        if (n.mesh >= static_cast<int>(g.meshes.size())) r.Fail("node " + std::to_string(i) + " names no mesh");
        for (const tinygltf::Primitive& p : g.meshes[n.mesh].primitives) {
            // A mode of -1 means that the file gave none, and glTF's default is triangles.
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) r.Fail("only triangle primitives are supported");
            // Returns -1 for a missing attribute, since 0 is a valid accessor index.
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            if (attr("POSITION") < 0) r.Fail("a primitive has no POSITION");
            if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) r.Fail("a primitive has no JOINTS_0/WEIGHTS_0");
            ModelPrimitive mp;
            Reader::View pos = r.Expect(attr("POSITION"), "POSITION", 3, true);
            // The number of vertices. The other attributes must have the same count, and the
            // indices must stay below it.
            const size_t count = pos.count;
            mp.positions.resize(count);
            for (size_t k = 0; k < count; ++k)
                mp.positions[k] = Mirror(Vector3(Reader::Component(pos, k, 0), Reader::Component(pos, k, 1),
                                                 Reader::Component(pos, k, 2)));
            // Normals are optional. When absent, mp.normals stays empty, which is the signal
            // further down to compute them from the triangles.
            if (attr("NORMAL") >= 0) {
                Reader::View nv = r.Expect(attr("NORMAL"), "NORMAL", 3, true);
                if (nv.count != count) r.Fail("NORMAL and POSITION counts differ");
                mp.normals.resize(count);
                for (size_t k = 0; k < count; ++k)
                    mp.normals[k] = Mirror(Vector3(Reader::Component(nv, k, 0), Reader::Component(nv, k, 1),
                                                   Reader::Component(nv, k, 2)));
            }
            if (attr("TEXCOORD_0") >= 0) {
                // Access rather than Expect, because texture coordinates may be floats or
                // normalized integers; Component turns both into floats.
                Reader::View uv = r.Access(attr("TEXCOORD_0"), "TEXCOORD_0");
                if (uv.components != 2 || uv.count != count) r.Fail("TEXCOORD_0 does not match POSITION");
                mp.uvs.resize(count);
                // glTF puts v = 0 at the top of the picture; our meshes at the bottom.
                for (size_t k = 0; k < count; ++k)
                    mp.uvs[k] = {Reader::Component(uv, k, 0), 1.0f - Reader::Component(uv, k, 1)};
            }
            Reader::View jv = r.Access(attr("JOINTS_0"), "JOINTS_0");
            Reader::View wv = r.Access(attr("WEIGHTS_0"), "WEIGHTS_0");
            if (jv.components != 4 || wv.components != 4 || jv.count != count || wv.count != count)
                r.Fail("JOINTS_0/WEIGHTS_0 do not match POSITION");
            if (jv.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                jv.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
                r.Fail("JOINTS_0 must be unsigned bytes or shorts");
            mp.joints.resize(count);
            mp.weights.resize(count);
            for (size_t k = 0; k < count; ++k) {
                float sum = 0;
                for (int c = 0; c < 4; ++c) {
                    float w = Reader::Component(wv, k, c);
                    // The negated comparison is also true for NaN, which w < 0 would let through.
                    // Bad weights count as no influence instead of spoiling the sum.
                    if (!(w >= 0) || !std::isfinite(w)) w = 0;
                    auto joint = static_cast<uint32_t>(Reader::Component(jv, k, c));
                    // Only slots with some weight must name a real joint. Unused slots may hold
                    // any number, and the line below turns those out of range into joint 0, where
                    // a weight of 0 keeps them without effect.
                    if (w > 0 && joint >= skin.joints.size())
                        r.Fail("vertex " + std::to_string(k) + " names joint " + std::to_string(joint) +
                               " of a skin with " + std::to_string(skin.joints.size()));
                    mp.joints[k][c] = static_cast<uint16_t>(joint < remap.size() ? remap[joint] : 0);
                    mp.weights[k][c] = w;
                    sum += w;
                }
                if (sum <= 0) r.Fail("vertex " + std::to_string(k) + " has no joint weight");
                // Scales the four weights to add up to 1, so weights of 0.5, 0.25, 0 and 0 become
                // about 0.667, 0.333, 0 and 0. The check above has ruled out dividing by zero.
                for (float& w : mp.weights[k]) w /= sum;
            }
            if (p.indices >= 0) {
                Reader::View iv = r.Access(p.indices, "indices");
                if (iv.components != 1 || iv.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
                    r.Fail("indices must be unsigned integers");
                mp.indices.resize(iv.count);
                for (size_t k = 0; k < iv.count; ++k) {
                    mp.indices[k] = Reader::Index(iv, k);
                    // Has to be checked here, because the normal computation below uses the
                    // indices to subscript positions and normals directly.
                    if (mp.indices[k] >= count) r.Fail("index " + std::to_string(mp.indices[k]) + " past the vertices");
                }
            } else {
                // Without indices the vertices are taken in order, three to a triangle, so the
                // steps below need only handle the indexed form.
                mp.indices.resize(count);
                for (size_t k = 0; k < count; ++k) mp.indices[k] = static_cast<uint32_t>(k);
            }
            if (mp.indices.size() % 3) r.Fail("a triangle list whose index count is not a multiple of 3");
            // Mirroring turns the winding around.
            for (size_t k = 0; k + 2 < mp.indices.size(); k += 3) std::swap(mp.indices[k + 1], mp.indices[k + 2]);
            // Comes after the winding swap on purpose: the cross product depends on the corner
            // order, and with the unswapped order the computed normals would point the other way.
            if (mp.normals.empty()) {
                mp.normals.assign(count, Vector3(0, 0, 0));
                for (size_t k = 0; k + 2 < mp.indices.size(); k += 3) {
                    Vector3 a = mp.positions[mp.indices[k]], b = mp.positions[mp.indices[k + 1]],
                            c = mp.positions[mp.indices[k + 2]];
                    // Left unnormalised, its length is twice the triangle's area, so large
                    // triangles pull a shared vertex's normal more strongly than small ones and a
                    // degenerate triangle adds nothing.
                    Vector3 nrm = Vector3::Cross(b - a, c - a);
                    for (int e = 0; e < 3; ++e) mp.normals[mp.indices[k + e]] += nrm;
                }
                for (Vector3& v : mp.normals) v = v.normalized();
            }
            if (p.material >= 0 && p.material < static_cast<int>(g.materials.size())) {
                // The base colour factor is the one material value taken over. A primitive without
                // a valid material keeps the default colour of ModelPrimitive.
                const auto& f = g.materials[p.material].pbrMetallicRoughness.baseColorFactor;
                if (f.size() == 4) mp.color = Color(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
            }
            out.primitives.push_back(std::move(mp));
        }
    }
    if (out.primitives.empty()) r.Fail("no skinned triangles (no mesh node uses the skin)");

    // Clips: channels that move joints; morph weights and other nodes are ignored.
    out.clips.clear();
    for (size_t a = 0; a < g.animations.size(); ++a) {
        const tinygltf::Animation& an = g.animations[a];
        ModelClip clip;
        clip.name = an.name.empty() ? "clip" + std::to_string(a) : an.name;
        for (const tinygltf::AnimationChannel& ch : an.channels) {
            auto it = skinIndex.find(ch.target_node);
            if (it == skinIndex.end()) continue;
            ModelChannel mc;
            // Skin index to final joint number, so that Model::Sample can use it directly on the
            // poses.
            mc.joint = remap[it->second];
            if (ch.target_path == "translation") mc.path = ModelChannel::Path::Translation;
            else if (ch.target_path == "rotation") mc.path = ModelChannel::Path::Rotation;
            else if (ch.target_path == "scale") mc.path = ModelChannel::Path::Scale;
            else continue;
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(an.samplers.size()))
                r.Fail("clip \"" + clip.name + "\": a channel names no sampler");
            const tinygltf::AnimationSampler& s = an.samplers[ch.sampler];
            Reader::View in = r.Expect(s.input, "clip key times", 1, true);
            bool cubic = s.interpolation == "CUBICSPLINE";
            // Any other interpolation is sampled as linear between key values, cubic splines
            // included, since their tangents are dropped below.
            mc.step = s.interpolation == "STEP";
            int comps = mc.path == ModelChannel::Path::Rotation ? 4 : 3;
            Reader::View ov = r.Expect(s.output, "clip key values", comps, true);
            // A cubic key stores three values, in-tangent, value and out-tangent, so 4 key times
            // need 12 output values.
            if (ov.count != in.count * (cubic ? 3 : 1)) r.Fail("clip \"" + clip.name + "\": key times and values differ in count");
            if (in.count == 0) continue;
            float last = -1e30f;
            for (size_t k = 0; k < in.count; ++k) {
                float t = Reader::Component(in, k, 0);
                // Equal neighbouring times are allowed and make a jump; Bracket in Model.cpp
                // handles the zero span. A time that goes backwards would break its binary search.
                if (!std::isfinite(t) || t < last) r.Fail("clip \"" + clip.name + "\": key times are not ascending");
                last = t;
                mc.times.push_back(t);
                // For cubic key 2 this gives 2 * 3 + 1 = 7, the middle of the values 6, 7 and 8.
                size_t vi = cubic ? k * 3 + 1 : k;  // a cubic key's value sits between its tangents
                if (comps == 4)
                    mc.rotations.push_back(Mirror(Quaternion(Reader::Component(ov, vi, 0), Reader::Component(ov, vi, 1),
                                                             Reader::Component(ov, vi, 2), Reader::Component(ov, vi, 3))));
                else {
                    Vector3 v(Reader::Component(ov, vi, 0), Reader::Component(ov, vi, 1), Reader::Component(ov, vi, 2));
                    // Scale is not mirrored: it is a factor along each axis and has no side, so
                    // negating x would turn the joint inside out.
                    mc.vectors.push_back(mc.path == ModelChannel::Path::Translation ? Mirror(v) : v);
                }
            }
            // The clip lasts as long as its longest channel; shorter channels hold their last key
            // until then.
            clip.length = std::max(clip.length, last);
            clip.channels.push_back(std::move(mc));
        }
        // A clip is kept even when none of its channels moves a joint; sampling it gives the rest
        // pose.
        out.clips.push_back(std::move(clip));
    }
}

}  // namespace kx
