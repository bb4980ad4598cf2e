// DecalManager: seeds the stored decal value on a fresh profile and reads it into selectedDecal.
// Its selection operations are placeholders of the scene's decal buttons and have no effect.
#pragma once
#include <vector>

#include "platform/scene/Scene.h"

class DecalManager : public kx::Behaviour {
public:
    std::vector<kx::Ref<kx::SceneObject>> body;
    int currentDecal = 10;
    int temp = 0, tmp = 0;
    std::vector<int> Handles;
    static int selectedDecal;

    void Start() override;

    void OnDecalSelection() {}
    void SelectDecal(int /*i*/) {}
    void Apply() {}
    void NotApply() {}
    void Back() {}

    static void Reflect(kx::TypeBuilder<DecalManager>& t);
};
