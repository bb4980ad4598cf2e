// KX_CashUpdate: subscribes while enabled, rewrites its label on its first frame, whenever it is
// shown again, and on every write of the balance it follows.
#include "profile/KX_CashUpdate.h"

#include <string>

#include "profile/KX_SaveData.h"

using namespace kx;

void KX_CashUpdate::Awake() {
    database = &KX_SaveData::Instance();
}

void KX_CashUpdate::OnEnable() {
    if (cash)
        KX_SaveData::allCashUpdate.Subscribe(this, &KX_CashUpdate::updateCash);
    else if (gems)
        KX_SaveData::allGemsUpdate.Subscribe(this, &KX_CashUpdate::updateCash);
    // Shown again, a label catches up on the writes it missed while hidden (a purchase in the shop).
    if (started_) updateCash();
}

void KX_CashUpdate::OnDisable() {
    if (cash)
        KX_SaveData::allCashUpdate.Unsubscribe(this, &KX_CashUpdate::updateCash);
    else if (gems)
        KX_SaveData::allGemsUpdate.Unsubscribe(this, &KX_CashUpdate::updateCash);
}

void KX_CashUpdate::Start() {
    started_ = true;
    updateCash();
}

void KX_CashUpdate::updateCash() {
    if (!database) database = &KX_SaveData::Instance();
    if (cash) {
        if (CashText) CashText->text = std::to_string(database->Coins());
    } else if (gems) {
        if (GemsText) GemsText->text = std::to_string(database->Gems());
    }
}

void KX_CashUpdate::Reflect(TypeBuilder<KX_CashUpdate>& t) {
    t.field("CashText", &KX_CashUpdate::CashText)
        .field("GemsText", &KX_CashUpdate::GemsText)
        .field("cash", &KX_CashUpdate::cash)
        .field("gems", &KX_CashUpdate::gems)
        .method("updateCash", &KX_CashUpdate::updateCash);
}
KX_REGISTER(KX_CashUpdate, kx::Behaviour)
