// A skinned model asset read from a glTF 2.0 binary file (.glb): triangle primitives with joint
// weights, the skeleton (rest pose, inverse bind matrices) and keyframed clips of joint poses.
// Everything is converted to the engine's left-handed space on load, so nothing else sees glTF.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Assets.h"

namespace kx {

struct ModelPrimitive {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<std::array<float, 2>> uvs;        // empty when the file has none
    std::vector<std::array<uint16_t, 4>> joints;  // indices into Model::joints
    std::vector<std::array<float, 4>> weights;    // sum to 1
    std::vector<uint32_t> indices;                // triangles, clockwise seen from the front
    Color color = Color::white();                 // the material's base colour
};

struct JointPose {
    Vector3 position{0, 0, 0};
    Quaternion rotation = Quaternion::identity();
    Vector3 scale{1, 1, 1};
};

struct ModelJoint {
    std::string name;
    int parent = -1;  // a joint's parent always comes before it
    JointPose rest;   // local to the parent (to the model for a root joint)
    Matrix4x4 inverseBind = Matrix4x4::identity();
};

struct ModelChannel {
    enum class Path { Translation, Rotation, Scale };
    int joint = 0;
    Path path = Path::Rotation;
    bool step = false;           // step interpolation; linear otherwise
    std::vector<float> times;    // seconds, ascending
    std::vector<Vector3> vectors;          // translation or scale keys
    std::vector<Quaternion> rotations;     // rotation keys
};

struct ModelClip {
    std::string name;
    float length = 0;  // seconds: the last key time of any channel
    std::vector<ModelChannel> channels;
};

class Model : public Asset {
public:
    std::string file;  // the full path it was read from
    std::vector<ModelPrimitive> primitives;
    std::vector<ModelJoint> joints;
    std::vector<ModelClip> clips;

    // -1 / nullptr when absent.
    int FindJoint(const std::string& jointName) const;
    const ModelClip* FindClip(const std::string& clipName) const;

    // Local poses of every joint at time t of a clip (t is clamped to the clip); joints the clip
    // does not animate keep their rest pose. poses is resized to the joint count.
    void Sample(const ModelClip& clip, float t, std::vector<JointPose>& poses) const;
    // Rest poses of every joint.
    void RestPose(std::vector<JointPose>& poses) const;
    // Model-space matrices of local poses (parents before children).
    void ModelSpace(const std::vector<JointPose>& poses, std::vector<Matrix4x4>& out) const;

    // Reads a .glb file's bytes; throws LoadError naming `file` and the reason when the file is
    // not a glTF 2.0 binary, has no skinned triangles, or holds indices or keys out of range.
    static void Read(const std::string& bytes, const std::string& file, Model& out);
};

}  // namespace kx
