// Model queries and clip sampling (linear keys, rotations by normalised lerp on the shorter arc).
#include "platform/scene/Model.h"

#include <algorithm>

namespace kx {

// A linear search by exact name; -1 means that there is no such joint.
int Model::FindJoint(const std::string& jointName) const {
    for (size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == jointName) return static_cast<int>(i);
    return -1;
}

// The pointer refers into clips, so it is valid only until that vector changes. An unknown name
// gives null.
const ModelClip* Model::FindClip(const std::string& clipName) const {
    for (const ModelClip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

void Model::RestPose(std::vector<JointPose>& poses) const {
    poses.resize(joints.size());
    for (size_t i = 0; i < joints.size(); ++i) poses[i] = joints[i].rest;
}

namespace {
// The key pair around t and the blend between them.
void Bracket(const std::vector<float>& times, float t, bool step, size_t& a, size_t& b, float& f) {
    // At or before the first key, that key is held. times must not be empty, which Sample checks
    // before calling.
    if (t <= times.front()) {
        a = b = 0;
        f = 0;
        return;
    }
    if (t >= times.back()) {
        a = b = times.size() - 1;
        f = 0;
        return;
    }
    // The end cases above leave b between 1 and the last index. With times 0, 1, 3 and t = 2, b is
    // 2, a is 1 and f is (2 - 1) / 2 = 0.5.
    b = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    a = b - 1;
    float span = times[b] - times[a];
    f = step || span <= 0 ? 0 : (t - times[a]) / span;
}
}  // namespace

void Model::Sample(const ModelClip& clip, float t, std::vector<JointPose>& poses) const {
    // Starts from rest so that joints and paths without a channel keep their rest values.
    RestPose(poses);
    // Times outside the clip hold its ends; looping is up to the caller.
    t = std::clamp(t, 0.0f, clip.length);
    for (const ModelChannel& ch : clip.channels) {
        if (ch.joint < 0 || ch.joint >= static_cast<int>(poses.size()) || ch.times.empty()) continue;
        size_t a, b;
        float f;
        Bracket(ch.times, t, ch.step, a, b, f);
        JointPose& p = poses[ch.joint];
        switch (ch.path) {
            case ModelChannel::Path::Rotation:
                p.rotation = Quaternion::LerpUnclamped(ch.rotations[a], ch.rotations[b], f);
                break;
            case ModelChannel::Path::Translation:
                p.position = Vector3::LerpUnclamped(ch.vectors[a], ch.vectors[b], f);
                break;
            case ModelChannel::Path::Scale:
                p.scale = Vector3::LerpUnclamped(ch.vectors[a], ch.vectors[b], f);
                break;
        }
    }
}

void Model::ModelSpace(const std::vector<JointPose>& poses, std::vector<Matrix4x4>& out) const {
    out.resize(joints.size());
    for (size_t i = 0; i < joints.size() && i < poses.size(); ++i) {
        Matrix4x4 local = Matrix4x4::TRS(poses[i].position, poses[i].rotation, poses[i].scale);
        // Reads the parent's finished matrix, which works only because parents come before their
        // children in joints.
        out[i] = joints[i].parent < 0 ? local : out[joints[i].parent] * local;
    }
}

}  // namespace kx
