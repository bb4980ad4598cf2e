// KX_GraphicSetting: applies, stores and shows the quality choice of the settings panel.
#include "profile/KX_GraphicSetting.h"

#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

namespace {

// The engine quality levels behind the three buttons; the project's list must reach index 4.
constexpr int kLowLevel = 1, kMediumLevel = 3, kHighLevel = 4;
const char* const kQualityKey = "QualityLevel";

void SetEntry(std::vector<Ref<SceneObject>>& entries, size_t index, bool on) {
    if (index < entries.size() && entries[index]) entries[index]->SetActive(on);
}

}  // namespace

void KX_GraphicSetting::OnEnable() {
    loadGraphic();
}

void KX_GraphicSetting::loadGraphic() {
    auto& store = KeyValueStore::Current();
    if (!store.HasKey(kQualityKey)) {
        // First run: High becomes the stored default; Low in a phone's browser, which draws
        // through WebGL on whatever GPU (or none) the phone has.
        updateGraphics(Application::platform() == "WebGLPlayer" ? 0 : 2);
        return;
    }
    // Applying a stored choice writes nothing and plays no click; an unknown string is ignored.
    std::string stored = store.GetString(kQualityKey);
    if (stored == "Low") {
        QualitySettings::SetQualityLevel(kLowLevel);
        acticveLowGraphics();
    } else if (stored == "Medium") {
        QualitySettings::SetQualityLevel(kMediumLevel);
        acticveMediumGraphics();
    } else if (stored == "High") {
        QualitySettings::SetQualityLevel(kHighLevel);
        acticveHighGraphics();
    }
}

void KX_GraphicSetting::updateGraphics(int graphicID) {
    auto& store = KeyValueStore::Current();
    if (graphicID == 2) {
        QualitySettings::SetQualityLevel(kHighLevel);
        store.SetString(kQualityKey, "High");
        KX_SoundManager::PlayClick();
        acticveHighGraphics();
    } else if (graphicID == 1) {
        QualitySettings::SetQualityLevel(kMediumLevel);
        store.SetString(kQualityKey, "Medium");
        KX_SoundManager::PlayClick();
        acticveMediumGraphics();
    } else if (graphicID == 0) {
        QualitySettings::SetQualityLevel(kLowLevel);
        store.SetString(kQualityKey, "Low");
        KX_SoundManager::PlayClick();
        acticveLowGraphics();
    }
}

void KX_GraphicSetting::ShowChosen(std::vector<Ref<SceneObject>>& chosen) {
    for (auto* entries : {&lowGraphic, &mediumGraphic, &highGraphic}) {
        bool isChosen = entries == &chosen;
        SetEntry(*entries, 0, isChosen);
        SetEntry(*entries, 1, !isChosen);
    }
}

void KX_GraphicSetting::acticveLowGraphics() {
    ShowChosen(lowGraphic);
}
void KX_GraphicSetting::acticveMediumGraphics() {
    ShowChosen(mediumGraphic);
}
void KX_GraphicSetting::acticveHighGraphics() {
    ShowChosen(highGraphic);
}

void KX_GraphicSetting::Reflect(TypeBuilder<KX_GraphicSetting>& t) {
    t.field("lowGraphic", &KX_GraphicSetting::lowGraphic)
        .field("mediumGraphic", &KX_GraphicSetting::mediumGraphic)
        .field("highGraphic", &KX_GraphicSetting::highGraphic)
        .method("updateGraphics", &KX_GraphicSetting::updateGraphics)
        .method("loadGraphic", &KX_GraphicSetting::loadGraphic)
        .method("acticveLowGraphics", &KX_GraphicSetting::acticveLowGraphics)
        .method("acticveMediumGraphics", &KX_GraphicSetting::acticveMediumGraphics)
        .method("acticveHighGraphics", &KX_GraphicSetting::acticveHighGraphics);
}
KX_REGISTER(KX_GraphicSetting, kx::Behaviour)
