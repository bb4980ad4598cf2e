// The Animator's clip playback: state choice from the parameters, looping or holding clips,
// cross-fades from whatever pose the bones hold (a dead body fades from the pose of the kill),
// and the bone followers moved after the bones.
#include <cmath>

#include "platform/render/Components.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace kx {

namespace {
const std::vector<AnimatorState>& DefaultStates() {
    static const std::vector<AnimatorState> states = {
        {"Attack", "Attack", "", true}, {"Run", "Run", "", true}, {"Walk", "Walk", "", true},
        {"Idle", "Idle", "", true},     {"Idle", "", "", true}};
    return states;
}
}  // namespace

bool Animator::Holds(const std::string& parameter) const {
    if (parameter.empty()) return true;
    const Value_* v = Find(StringToHash(parameter));
    if (!v) return false;
    if (auto* b = std::get_if<bool>(v)) return *b;
    return std::get<float>(*v) > 0;
}

float Animator::Value(const std::string& parameter) const {
    if (parameter.empty()) return 1;
    return GetFloat(parameter);
}

const AnimatorState* Animator::Choose(const Model& model) const {
    const auto& list = states.empty() ? DefaultStates() : states;
    for (const AnimatorState& s : list)
        if (Holds(s.when) && model.FindClip(s.clip)) return &s;
    return nullptr;
}

void Animator::LateUpdate() { Advance(Time::deltaTime()); }

void Animator::Advance(float dt) {
    if (skinLookedAt_ != SceneObject::componentVersion()) {
        skin_ = GetComponent<SkinnedMeshRenderer>();
        skinLookedAt_ = SceneObject::componentVersion();
    }
    auto* skin = static_cast<SkinnedMeshRenderer*>(skin_);
    if (!skin || !skin->model) return;
    const Model& model = *skin->model;
    const auto& bones = skin->bones();
    const AnimatorState* state = Choose(model);
    const ModelClip* clip = state ? model.FindClip(state->clip) : nullptr;
    if (!clip) return;

    if (clip_ != state->clip) {
        // Fade from the pose the bones hold now, whoever put it there.
        from_.resize(bones.size());
        for (size_t i = 0; i < bones.size(); ++i) {
            if (!bones[i]) {
                from_[i] = model.joints[i].rest;
                continue;
            }
            const Transform& t = bones[i]->transform();
            from_[i] = {t.localPosition(), t.localRotation(), t.localScale()};
        }
        // Gaits keep their phase, so a walk breaking into a run does not restart the stride.
        const ModelClip* old = clip_.empty() ? nullptr : model.FindClip(clip_);
        float phase = old && loop_ && state->loop && old->length > 0 ? time_ / old->length : 0;
        time_ = phase * clip->length;
        clip_ = state->clip;
        loop_ = state->loop;
        fadeTotal_ = fadeLeft_ = std::max(fade, 0.0f);
    } else {
        time_ += dt * speed * Value(state->speedBy);
        fadeLeft_ -= dt;
    }
    if (clip->length > 0) {
        if (loop_) {
            time_ = std::fmod(time_, clip->length);
            if (time_ < 0) time_ += clip->length;
        } else {
            time_ = std::min(std::max(time_, 0.0f), clip->length);
        }
    } else {
        time_ = 0;
    }

    model.Sample(*clip, time_, pose_);
    // The frame that switches clips still shows the pose it fades from.
    if (fadeLeft_ > 0 && fadeTotal_ > 0 && from_.size() == pose_.size()) {
        float w = 1 - fadeLeft_ / fadeTotal_;
        for (size_t i = 0; i < pose_.size(); ++i) {
            pose_[i].position = Vector3::LerpUnclamped(from_[i].position, pose_[i].position, w);
            pose_[i].rotation = Quaternion::LerpUnclamped(from_[i].rotation, pose_[i].rotation, w);
            pose_[i].scale = Vector3::LerpUnclamped(from_[i].scale, pose_[i].scale, w);
        }
    }
    for (size_t i = 0; i < bones.size() && i < pose_.size(); ++i) {
        SceneObject* b = bones[i].get();
        if (!b) continue;
        b->transform().SetLocalPosition(pose_[i].position);
        b->transform().SetLocalRotation(pose_[i].rotation);
        b->transform().SetLocalScale(pose_[i].scale);
    }
    std::vector<Matrix4x4> matrices;
    skin->BoneMatrices(matrices);
    for (FollowBone* f : gameObject()->GetComponentsInChildren<FollowBone>(true))
        if (f->skin() == skin) f->Follow(matrices);
}

}  // namespace kx
