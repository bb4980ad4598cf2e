// Skeleton objects for a skinned model, linear blend skinning on the CPU, and bone followers.
#include "platform/render/SkinnedMeshRenderer.h"

#include <cmath>

namespace kx {

namespace {
Matrix4x4 LocalMatrix(const Transform& t) { return Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale()); }

// The pose of `o` relative to `ancestor` (identity when o is the ancestor); false when it is not one.
bool RelativeTo(SceneObject* o, SceneObject* ancestor, Matrix4x4& out) {
    out = Matrix4x4::identity();
    for (SceneObject* p = o; p; p = p->parent()) {
        if (p == ancestor) return true;
        out = LocalMatrix(p->transform()) * out;
    }
    return false;
}
}  // namespace

void SkinnedMeshRenderer::Awake() { BuildSkeleton(); }

void SkinnedMeshRenderer::BuildSkeleton() {
    bones_.clear();
    if (!model) return;
    SceneObject* self = gameObject();
    // A copied object may already have its Armature child; finding it by name keeps a second
    // skeleton from being built beside the first.
    Transform* arm = transform()->Find("Armature");
    SceneObject* armObj = arm ? arm->gameObject() : nullptr;
    if (!armObj) {
        armObj = SceneObject::Create("Armature", self);
        armObj->transform().SetLocalPosition(Vector3::zero());
        armObj->transform().SetLocalRotation(Quaternion::identity());
    }
    armature_ = armObj;
    bones_.resize(model->joints.size());
    for (size_t i = 0; i < model->joints.size(); ++i) {
        const ModelJoint& j = model->joints[i];
        // Joints must be listed parents first: bones_[j.parent] is read here and has to be filled
        // by an earlier turn of the loop.
        SceneObject* parent = j.parent < 0 ? armObj : bones_[j.parent].get();
        // Slot i stays null here, and BoneMatrices then falls back to the joint's rest pose.
        if (!parent) continue;
        SceneObject* bone = nullptr;
        // A found bone keeps its current pose; only a newly created one is set to the rest pose.
        if (Transform* found = parent->transform().Find(j.name)) bone = found->gameObject();
        if (!bone) {
            bone = SceneObject::Create(j.name, parent);
            bone->transform().SetLocalPosition(j.rest.position);
            bone->transform().SetLocalRotation(j.rest.rotation);
            bone->transform().SetLocalScale(j.rest.scale);
        }
        bones_[i] = bone;
    }
}

void SkinnedMeshRenderer::BoneMatrices(std::vector<Matrix4x4>& out) const {
    out.clear();
    if (!model) return;
    out.resize(model->joints.size());
    Matrix4x4 arm = armature_ ? LocalMatrix(armature_->transform()) : Matrix4x4::identity();
    for (size_t i = 0; i < model->joints.size(); ++i) {
        const ModelJoint& j = model->joints[i];
        Matrix4x4 local = i < bones_.size() && bones_[i]
                              ? LocalMatrix(bones_[i]->transform())
                              : Matrix4x4::TRS(j.rest.position, j.rest.rotation, j.rest.scale);
        // Reads the parent's finished matrix, so this too relies on parents coming first. Root
        // joints start from the armature's own local pose, so moving the armature moves the whole
        // skin.
        out[i] = (j.parent < 0 ? arm : out[j.parent]) * local;
    }
}

bool SkinnedMeshRenderer::Skin(size_t primitive, MeshData& mesh) const {
    if (!model || primitive >= model->primitives.size()) return false;
    const ModelPrimitive& p = model->primitives[primitive];
    BoneMatrices(skinScratch_);
    // inverseBind takes a vertex from the bind pose into joint space, and the joint matrix brings
    // it back out posed. This waits until all joints are done, because children are built from
    // their parent's plain matrix.
    for (size_t i = 0; i < skinScratch_.size(); ++i) skinScratch_[i] = skinScratch_[i] * model->joints[i].inverseBind;
    const size_t n = p.positions.size();
    // Only the counts are compared, so a mesh should stay with one primitive: another with equal
    // counts would keep the old indices and uvs.
    if (mesh.indices.size() != p.indices.size() || mesh.positions.size() != n) {
        mesh.indices = p.indices;
        mesh.positions.resize(n);
        mesh.normals.resize(n);
        mesh.uvs.resize(n);
        for (size_t k = 0; k < n; ++k) mesh.uvs[k] = k < p.uvs.size() ? p.uvs[k] : MeshData::Float2{0, 0};
    }
    for (size_t k = 0; k < n; ++k) {
        // Blends up to four joint matrices by weight. With weights 0.75 and 0.25 on joints shifted
        // up by 0 and 4, the vertex rises by 1. Weights are used as given, so they need to sum to
        // 1.
        Matrix4x4 m = Matrix4x4::zero();
        for (int c = 0; c < 4; ++c) {
            float w = p.weights[k][c];
            if (w <= 0) continue;
            const Matrix4x4& b = skinScratch_[p.joints[k][c]];
            for (int e = 0; e < 16; ++e) m.m[e] += b.m[e] * w;
        }
        Vector3 pos = m.MultiplyPoint3x4(p.positions[k]);
        Vector3 nrm = m.MultiplyVector(p.normals[k]).normalized();
        mesh.positions[k] = {pos.x, pos.y, pos.z};
        mesh.normals[k] = {nrm.x, nrm.y, nrm.z};
    }
    mesh.RecalculateBounds();
    mesh.MarkChanged();
    return true;
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.field("model", &SkinnedMeshRenderer::model).field("castShadows", &SkinnedMeshRenderer::castShadows);
}

// ---------------------------------------------------------------- FollowBone

void FollowBone::Awake() {
    // Stays -1 on each early return below, which makes Follow do nothing.
    joint_ = -1;
    SkinnedMeshRenderer* skin = nullptr;
    for (SceneObject* p = gameObject()->parent(); p && !skin; p = p->parent())
        skin = p->GetComponent<SkinnedMeshRenderer>();
    skin_ = skin;
    if (!skin || !skin->model) return;
    joint_ = skin->model->FindJoint(bone);
    if (joint_ < 0) return;
    std::vector<JointPose> rest;
    std::vector<Matrix4x4> restModel;
    skin->model->RestPose(rest);
    skin->model->ModelSpace(rest, restModel);
    Matrix4x4 mine;
    // The result needs no check, since skin was found by climbing from this object.
    RelativeTo(gameObject(), skin->gameObject(), mine);
    // Chosen so that rest * offset_ gives back the object's present pose. Without rotation, a
    // joint resting at height 1 and an object at 1.2 give 0.2; when the joint rises to 2, the
    // object goes to 2.2.
    offset_ = restModel[joint_].inverse() * mine;
}

void FollowBone::Follow(const std::vector<Matrix4x4>& boneMatrices) {
    SkinnedMeshRenderer* skin = skin_.get();
    if (!skin || joint_ < 0 || joint_ >= static_cast<int>(boneMatrices.size())) return;
    Matrix4x4 rel = boneMatrices[joint_] * offset_;
    Transform& t = gameObject()->transform();
    // For a direct child, rel is already its local pose. Deeper objects have other transforms in
    // between, so they are placed through world space.
    if (gameObject()->parent() == skin->gameObject()) {
        t.SetLocalPosition(rel.GetPosition());
        // Columns 2 and 1 are the forward and up axes. Only position and rotation are written; the
        // object's scale is left alone.
        Vector3 f(rel(0, 2), rel(1, 2), rel(2, 2)), u(rel(0, 1), rel(1, 1), rel(2, 1));
        t.SetLocalRotation(Quaternion::LookRotation(f, u));
    } else {
        Matrix4x4 world = skin->transform()->localToWorldMatrix() * rel;
        t.SetPosition(world.GetPosition());
        Vector3 f(world(0, 2), world(1, 2), world(2, 2)), u(world(0, 1), world(1, 1), world(2, 1));
        t.SetRotation(Quaternion::LookRotation(f, u));
    }
}

// Only the joint's name is listed; skin_, joint_ and offset_ are worked out again in Awake.
void FollowBone::Reflect(TypeBuilder<FollowBone>& t) { t.field("bone", &FollowBone::bone); }

}  // namespace kx

KX_REGISTER(kx::SkinnedMeshRenderer, kx::Component)
KX_REGISTER(kx::FollowBone, kx::Component)
