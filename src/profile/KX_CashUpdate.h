// KX_CashUpdate: a text label that shows the coin or the gem balance and refreshes itself through
// the profile's change notifications while it is enabled.
#pragma once
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class KX_SaveData;

class KX_CashUpdate : public kx::Behaviour {
public:
    kx::Ref<kx::Text> CashText, GemsText;
    bool cash = false;  // tested first: with both set, the label follows the coins
    bool gems = false;
    KX_SaveData* database = nullptr;  // the profile, taken when the object is created

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void updateCash();

    static void Reflect(kx::TypeBuilder<KX_CashUpdate>& t);

private:
    bool started_ = false;  // its first frame has written the label once
};
