// KX_GraphicSetting: the graphics panel's three quality buttons (Low, Medium, High); the choice is
// stored under "QualityLevel" and applied as an engine quality level.
#pragma once
#include <vector>

#include "platform/scene/Scene.h"

class KX_GraphicSetting : public kx::Behaviour {
public:
    // Two entries per button: [0] shown while that quality is the chosen one, [1] while it is not.
    std::vector<kx::Ref<kx::SceneObject>> lowGraphic, mediumGraphic, highGraphic;

    void OnEnable() override;

    void updateGraphics(int graphicID);
    void loadGraphic();
    void acticveLowGraphics();
    void acticveMediumGraphics();
    void acticveHighGraphics();

    static void Reflect(kx::TypeBuilder<KX_GraphicSetting>& t);

private:
    void ShowChosen(std::vector<kx::Ref<kx::SceneObject>>& chosen);
};
