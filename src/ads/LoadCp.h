// LoadCp: a cross-promotion panel. It stays hidden until its entry's picture is there, fetches
// what the entry still lacks itself, and opens the entry's link when clicked.
#pragma once
#include "ads/cpManager.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class LoadCp : public kx::Behaviour {
public:
    int32_t CpID = 0;
    kx::Ref<kx::RawImage> YourRawImage;  // its object carries the button; its first child shows with it

    void Start() override;
    kx::Co GetTextureOnline();
    kx::Co GetTextOnline();
    void OpenLink();

    static void Reflect(kx::TypeBuilder<LoadCp>& t);

private:
    // The panel's entry in the manager, or null without a manager or with CpID outside the list.
    Links* Entry() const;
    void ShowPicture(const Links& e);
};
