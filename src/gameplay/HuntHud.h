// HuntHud: the hunter's instruments, refreshed every frame from the hunt itself: the kills of the
// objective (2/3), the clip and the reload bar, a hit marker after a hit, the crosshair (hidden
// while the scope's own reticle is up) and a warning of the nearest creature coming for the player,
// placed at the screen's edge on the side it comes from.
#pragma once
#include <string>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class HuntHud : public kx::Behaviour {
public:
    kx::Ref<kx::Weapon> weapon;
    kx::Ref<kx::Text> killText;
    kx::Ref<kx::Text> ammoText;
    kx::Ref<kx::SceneObject> reloadPanel;
    kx::Ref<kx::Image> reloadBar;
    kx::Ref<kx::SceneObject> crosshair;
    kx::Ref<kx::SceneObject> hitMarker;
    float HitMarkerTime = 0.35f;
    kx::Ref<kx::SceneObject> threatPanel;  // moved to the edge the threat comes from
    kx::Ref<kx::Text> threatText;
    float WarnWithin = 150;  // metres
    // Hidden while the kill view plays (the instruments belong to the rifle's view).
    std::vector<kx::Ref<kx::SceneObject>> hideDuringKillView;
    std::string threatSide;  // "", "ahead", "left", "right", "behind"

    void Update() override;

    // The side of the view a point lies on, seen from `eye` looking along `forward`.
    static std::string SideOf(kx::Vector3 eye, kx::Vector3 forward, kx::Vector3 point);
    static void Reflect(kx::TypeBuilder<HuntHud>& t);

private:
    void Kills();
    void Clip();
    void Marker();
    void Threat();
    void KillView();
    bool hidden_ = false;
    std::vector<kx::Ref<kx::SceneObject>> hiddenObjects_;
};
