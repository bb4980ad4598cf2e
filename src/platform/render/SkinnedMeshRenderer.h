// A model skinned to a skeleton of scene objects: on creation the model's joints become child
// objects (under "Armature", named after the joints), so animation, hit zones and a dead body's
// pose copy all work on ordinary transforms. The renderer draws the skinned primitives.
#pragma once
#include <memory>
#include <vector>

#include "platform/render/MeshData.h"
#include "platform/scene/Model.h"
#include "platform/scene/Scene.h"

namespace kx {

class SkinnedMeshRenderer : public Component {
public:
    std::shared_ptr<Model> model;
    bool castShadows = true;

    void Awake() override;

    // The joint objects in the model's joint order (null where one was destroyed). Built on
    // creation; an object that already has them (a copy of a live creature) reuses them.
    const std::vector<Ref<SceneObject>>& bones() const { return bones_; }
    SceneObject* armature() const { return armature_.get(); }
    // Joint matrices relative to this object, read from the joint objects' local poses (a missing
    // joint object keeps its rest pose).
    void BoneMatrices(std::vector<Matrix4x4>& out) const;
    // Skins primitive i into mesh (positions and normals rewritten, indices and uvs set once),
    // in this object's space. False when there is no such primitive.
    bool Skin(size_t primitive, MeshData& mesh) const;
    // Builds or finds the joint objects now (Awake does it; also safe to call again).
    void BuildSkeleton();
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

private:
    std::vector<Ref<SceneObject>> bones_;
    Ref<SceneObject> armature_;
    mutable std::vector<Matrix4x4> skinScratch_;
};

// Keeps its object at a fixed offset from a joint of the nearest SkinnedMeshRenderer above it:
// hit zones placed around the model's rest pose follow the animated bone. The offset is taken
// from the model's rest pose when the object is created, so a pose copied onto it later (a dead
// body) does not change it.
class FollowBone : public Component {
public:
    std::string bone;

    void Awake() override;
    // Moves the object to its bone's current pose (the Animator calls it after posing the bones).
    void Follow(const std::vector<Matrix4x4>& boneMatrices);
    int jointIndex() const { return joint_; }
    SkinnedMeshRenderer* skin() const { return skin_.get(); }
    static void Reflect(TypeBuilder<FollowBone>& t);

private:
    Ref<SkinnedMeshRenderer> skin_;
    int joint_ = -1;
    Matrix4x4 offset_ = Matrix4x4::identity();  // bone space -> the object's pose
};

}  // namespace kx
