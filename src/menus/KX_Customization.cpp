// KX_Customization: choosing, previewing and buying items of the shop's four categories, putting
// back the stored choices on leaving, and easing the showroom camera to each category's pose.
#include "menus/KX_Customization.h"

#include "menus/KX_PlayerSelection.h"
#include "menus/PlayerCustomization.h"
#include "platform/store/KeyValueStore.h"
#include "profile/KX_SaveData.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

namespace {
// An item button previews its item on the player and hands the id to Choose, which stores a free
// or owned item and offers the buy button for any other. Buy later takes the previewed id, charges
// for it and refreshes the labels. Tyres, spoilers and decals keep their id, preview and purchase
// on PlayerCustomization, while the colour id lives in activeColorID and its paint goes straight
// onto the materials in Players. Store keys are built from the shown player's id, so the code that
// writes them first checks that PlayerCustomization::instance is set. The tab methods set the
// flags by which Update chooses the camera pose.
constexpr int kOwned = 2;
// Share of the remaining way covered by one Update at time scale 1: a distance of 8 shrinks to 4,
// then 2, then 1.
constexpr float kCameraEasing = 0.5f;
// These values select the branch in CategoryOf and Buy. kDecal has no case of its own there and
// falls to default, so a new category needs an explicit case in both switches.
enum { kColor, kTyre, kSpoiler, kDecal };

void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
// Without a player this gives 0, which would address the keys of player id 0. Choose, Buy and
// backBtn therefore test the instance before they use a key made from it.
int Pid() {
    return PlayerCustomization::instance ? PlayerCustomization::instance->playerID : 0;
}
// Only the exact value 2 counts as owned; a missing key reads as 0 and any other number is also
// not owned.
bool Owned(const char* prefix, int id) {
    return KeyValueStore::Current().GetInt(PlayerCustomization::OwnedKey(prefix, Pid(), id), 0) == kOwned;
}
}  // namespace

// What one category is made of; the four differ only in these.
struct KX_Customization::Category {
    const char* ownedPrefix;
    // Built for the player shown at that moment, so a Category must not be kept across a change of
    // player.
    std::string appliedKey;
    Ref<SceneObject> buyButton;
    int PlayerCustomization::*activeId;  // null for the colour, kept in activeColorID
    void (PlayerCustomization::*preview)();
    // Null for the colour, so Buy has to branch on kColor before calling through it.
    void (PlayerCustomization::*purchase)();
    int premiumID;
};

// Built anew on each call, so it picks up the current player id and the premium ids set in the
// scene. The order of the values must follow the order of the fields in Category, since the braces
// fill them by position.
KX_Customization::Category KX_Customization::CategoryOf(int which) {
    int pid = Pid();
    switch (which) {
        case kColor:
            return {"colorPurchased", PlayerCustomization::AppliedColorKey(pid),
                    buyColorsBtn,     nullptr,
                    nullptr,          nullptr,
                    premiumColorID};
        case kTyre:
            return {"tyrePurchased",
                    PlayerCustomization::AppliedKey("PlayerTyres", pid),
                    buyTyresBtn,
                    &PlayerCustomization::activeTyresID,
                    &PlayerCustomization::updateTyres,
                    &PlayerCustomization::buyTyres,
                    premiumTyreID};
        case kSpoiler:
            return {"spoilerPurchased",
                    PlayerCustomization::AppliedKey("PlayerSpoilers", pid),
                    buySpoilerBtn,
                    &PlayerCustomization::activeSpoilerID,
                    &PlayerCustomization::updateSpoilers,
                    &PlayerCustomization::buySpoilers,
                    premiumSpoilerID};
        default:
            return {"decalsPurchased",
                    PlayerCustomization::AppliedKey("PlayerDecals", pid),
                    buyDecalsBtn,
                    &PlayerCustomization::activeDecalsID,
                    &PlayerCustomization::updateDecals,
                    &PlayerCustomization::buyDecals,
                    premiumDecalID};
    }
}

// Opens on the colour tab: colors() sets the camera flag and hides the buy buttons, and onStart()
// shows the matching item bar. The two have to name the same tab.
void KX_Customization::OnEnable() {
    // The showroom stops easing home while the shop is open, so that only one pose pulls the camera.
    if (KX_PlayerSelection::instance) KX_PlayerSelection::instance->defaultPosition = false;
    colors();
    if (auto* shown = SceneObject::FindObjectOfType<PlayerCustomization>()) {
        if (defaultColor) defaultColor->color = shown->defaultColor;
        // Colour id 0 thus means the player's own paint, which is also what backBtn puts back when
        // no colour was ever stored.
        if (!allColors.empty()) allColors[0] = shown->defaultColor;
    }
    SetActive(buyColorsBtn, false);
    SetActive(buyTyresBtn, false);
    // Null matches none of the notices, so those left from an earlier visit are all hidden.
    ShowMessage(nullptr);
    isColorPurchased();
    isTyrePurchased();
    isSpoilerPurchased();
    isDecalPurchased();
    onStart();
}

void KX_Customization::OnDisable() {
    // The showroom camera goes back to its default pose.
    if (KX_PlayerSelection::instance) KX_PlayerSelection::instance->defaultPosition = true;
}

void KX_Customization::Update() {
    if (colorPosition) updateCameraPosition(cameraColorPosition);
    if (tyrePosition) updateCameraPosition(cameraTyrePosition);
    if (spoilerPosition) updateCameraPosition(cameraSpoilerPosition);
    if (decalsPosition) updateCameraPosition(cameraDecalsPosition);
}

// Moves the camera part of the way from where it is now, so a change of tab in mid-flight
// continues smoothly from the current pose. It does nothing without a target, a showroom or a
// camera.
void KX_Customization::updateCameraPosition(Ref<Transform> position) {
    auto ps = KX_PlayerSelection::instance;
    if (!position || !ps || !ps->mainCamera) return;
    // Lerp needs a factor from 0 to 1. Time scale 0 gives 0 and the camera stands still; time
    // scale 3 gives 1.5, clamped to 1, and it reaches the pose at once.
    float t = Mathf::Clamp01(Time::timeScale() * kCameraEasing);
    Transform& cam = ps->mainCamera->transform();
    cam.SetPosition(Vector3::Lerp(cam.position(), position->position(), t));
    cam.SetRotation(Quaternion::Lerp(cam.rotation(), position->rotation(), t));
}

void KX_Customization::HideBuyButtons() {
    SetActive(buyColorsBtn, false);
    SetActive(buyTyresBtn, false);
    SetActive(buySpoilerBtn, false);
    SetActive(buyDecalsBtn, false);
}

// A buy button refers to the item last previewed in its category, so a change of tab withdraws it.
// The preview itself stays on the player, and the item must be picked again to bring the button
// back.
void KX_Customization::SwitchTo(bool color, bool tyre, bool spoiler, bool decal) {
    colorPosition = color;
    tyrePosition = tyre;
    spoilerPosition = spoiler;
    decalsPosition = decal;
    HideBuyButtons();
}

void KX_Customization::colors() {
    SwitchTo(true, false, false, false);
}
void KX_Customization::tyres() {
    SwitchTo(false, true, false, false);
}
void KX_Customization::Spoilers() {
    SwitchTo(false, false, true, false);
}
void KX_Customization::Decals() {
    SwitchTo(false, false, false, true);
}

void KX_Customization::engines() {
    colorPosition = false;
    tyrePosition = false;
    spoilerPosition = true;  // decalsPosition stays as it is
    SetActive(buyTyresBtn, false);
    SetActive(buyColorsBtn, false);
}

// The index in items is the item id used in the owned key, so the order of the buttons in the
// scene must match the ids.
void KX_Customization::RefreshLabels(const char* ownedPrefix, std::vector<Ref<SceneObject>>& items,
                                     int premiumID) {
    if (!PlayerCustomization::instance) return;     // no player model: nothing is owned by anyone
    for (size_t id = 1; id < items.size(); ++id) {  // item 0 is free and carries no price
        // An empty slot or a button without children is skipped, and the ids of the others do not
        // shift.
        if (!items[id] || items[id]->transform().childCount() == 0) continue;
        auto* label = items[id]->transform().GetChild(0)->gameObject()->GetComponent<Text>();
        if (!label) continue;
        // Ownership is tested before the premium id, so a bought premium item reads "Purchased".
        // With premiumID 3 and premiumGems 50, item 3 reads "50 GEMS" until then. The 100 in the
        // last label is written out and has to change together with ItemPrice, which Buy charges.
        if (Owned(ownedPrefix, static_cast<int>(id)))
            label->text = "Purchased";
        else if (static_cast<int>(id) == premiumID)
            label->text = std::to_string(premiumGems) + " GEMS";
        else
            label->text = "Price:100";
    }
}

// The prefix here and in the three methods below must equal the one in CategoryOf; otherwise the
// labels and Buy would look at different owned keys.
void KX_Customization::isColorPurchased() {
    RefreshLabels("colorPurchased", UI_ColorsObj, premiumColorID);
}
void KX_Customization::isTyrePurchased() {
    RefreshLabels("tyrePurchased", UI_TyresObj, premiumTyreID);
}
void KX_Customization::isSpoilerPurchased() {
    RefreshLabels("spoilerPurchased", UI_SpoilersObj, premiumSpoilerID);
}
void KX_Customization::isDecalPurchased() {
    RefreshLabels("decalsPurchased", UI_DecalsObj, premiumDecalID);
}

// One message at a time: the shop's notices share a place on screen.
void KX_Customization::ShowMessage(const Ref<SceneObject>& which) {
    for (auto* m : {&insufficentCash, &successfullyPurchased, &saveFailed})
        if (*m && *m != which) (*m)->SetActive(false);
    SetActive(which, true);
}

// Decides what a pick means for the store; the preview on the player is done by the callers.
void KX_Customization::Choose(int which, int id) {
    if (!PlayerCustomization::instance) return;  // the keys need the shown player's id
    Category c = CategoryOf(which);
    auto& store = KeyValueStore::Current();
    // Item 0 is free, so it is applied without an owned key.
    if (id == 0) {
        SetActive(c.buyButton, false);
        store.SetInt(c.appliedKey, 0);
    } else if (Owned(c.ownedPrefix, id)) {
        SetActive(c.buyButton, false);
        store.SetInt(c.appliedKey, id);
    } else {
        SetActive(c.buyButton, true);  // a preview only: the applied choice stays
    }
}

// The id is set before updateTyres() because that call takes no argument, and Buy reads the same
// field later. The spoiler and decal versions follow the same order.
void KX_Customization::updateTyres(int tyresID) {
    playBtnSound();
    if (auto pc = PlayerCustomization::instance) {
        pc->activeTyresID = tyresID;
        pc->updateTyres();
    }
    Choose(kTyre, tyresID);
}

void KX_Customization::updateSpoiler(int SpoilerID) {
    playBtnSound();
    if (auto pc = PlayerCustomization::instance) {
        pc->activeSpoilerID = SpoilerID;
        pc->updateSpoilers();
    }
    Choose(kSpoiler, SpoilerID);
}

void KX_Customization::updateDecals(int DecalsID) {
    playBtnSound();
    if (auto pc = PlayerCustomization::instance) {
        pc->activeDecalsID = DecalsID;
        pc->updateDecals();
    }
    Choose(kDecal, DecalsID);
}

void KX_Customization::ApplyColor(int colorID) {
    auto ps = KX_PlayerSelection::instance;
    // The showroom's current index selects the entry in Players. An index beyond the list, as when
    // the two lists differ in length, changes nothing.
    if (!ps || ps->current < 0 || ps->current >= static_cast<int>(Players.size())) return;
    // Also covers a stored id that no longer fits the list of colours.
    if (colorID < 0 || colorID >= static_cast<int>(allColors.size())) return;
    // The materials are the player's shared assets: the colour stays on them for the whole run.
    for (auto& m : Players[ps->current].playerMat)
        if (m) m->color = allColors[colorID];
}

// The id is kept even when the colour is only a preview, as Buy takes the item to charge for from
// activeColorID.
void KX_Customization::updateColor(int colorID) {
    playBtnSound();
    Choose(kColor, colorID);
    ApplyColor(colorID);
    activeColorID = colorID;
}

// Checks run from cheapest to final: player, ownership, balance, then the transaction. Nothing is
// written to the store before the balance is known to suffice.
void KX_Customization::Buy(int which) {
    auto pc = PlayerCustomization::instance;
    if (!pc) return;  // no player model to buy for: no coins taken
    Category c = CategoryOf(which);
    // The member pointer reads the id from the player model; for the colour it is null, so that
    // branch must come first.
    int id = which == kColor ? activeColorID : pc.get()->*c.activeId;
    if (id == 0 || Owned(c.ownedPrefix, id)) return;  // free or owned: nothing to pay for
    auto& profile = KX_SaveData::Instance();
    // The premium id alone decides the currency, and price, balance, message and debit below all
    // follow this flag.
    bool gems = id == c.premiumID;
    int price = gems ? premiumGems : ItemPrice;
    int balance = gems ? profile.Gems() : profile.Coins();
    // A balance equal to the price is enough. With 70 coins and a price of 100 the text reads
    // "NEED 30 MORE COINS".
    if (balance < price) {
        if (insufficentText)
            insufficentText->text =
                "NEED " + std::to_string(price - balance) + (gems ? " MORE GEMS" : " MORE COINS");
        ShowMessage(insufficentCash);
        return;
    }
    bool saved;
    {
        // Price, owned flag and applied choice of one purchase land together or not at all.
        auto& store = KeyValueStore::Current();
        // The result of this commit decides between the success and failure notices, so the buy
        // button and labels are touched only after it.
        auto tx = store.Begin(KeyValueStore::Commit::Durable);
        // The colour has no purchase method, so its applied id and owned flag are written here.
        // The other categories call theirs inside the open transaction.
        if (which == kColor) {
            ApplyColor(activeColorID);
            store.SetInt(c.appliedKey, activeColorID);
            store.SetInt(PlayerCustomization::OwnedKey(c.ownedPrefix, Pid(), activeColorID), kOwned);
        } else {
            (pc.get()->*c.purchase)();
        }
        // Writes the balance read above less the price, so 250 coins become 150. A purchase method
        // that also changed the balance would have its change overwritten here.
        if (gems)
            profile.SetGems(balance - price);
        else
            profile.SetCoins(balance - price);
        saved = tx.Commit();
    }
    if (!saved) {
        // Nothing was bought: the buy button stays, the balance labels read the store again.
        if (gems)
            KX_SaveData::allGemsUpdate.Raise();
        else
            KX_SaveData::allCashUpdate.Raise();
        ShowMessage(saveFailed);
        return;
    }
    SetActive(c.buyButton, false);
    ShowMessage(successfullyPurchased);
    // Refreshed after the commit, so that Owned finds the new flag and the label turns to
    // "Purchased".
    switch (which) {
        case kColor:
            isColorPurchased();
            break;
        case kTyre:
            isTyrePurchased();
            break;
        case kSpoiler:
            isSpoilerPurchased();
            break;
        default:
            isDecalPurchased();
            break;
    }
}

void KX_Customization::buyColor() {
    Buy(kColor);
}
void KX_Customization::buyTyres() {
    Buy(kTyre);
}
void KX_Customization::buySpoiler() {
    Buy(kSpoiler);
}
void KX_Customization::buyDecals() {
    Buy(kDecal);
}

// The colour goes back first, while ApplyColor can still use the showroom's current index, then
// the showroom is told to return, and last the player re-checks its tyres, spoiler and decals.
void KX_Customization::backBtn() {
    playBtnSound();
    // Previews that were not bought are undone: the stored choices go back on the player.
    if (PlayerCustomization::instance)
        ApplyColor(KeyValueStore::Current().GetInt(PlayerCustomization::AppliedColorKey(Pid()), 0));
    if (auto ps = KX_PlayerSelection::instance) ps->backtoPlayerSelection.Invoke();
    // Looked up again because the listeners called above may have changed the instance.
    if (auto pc = PlayerCustomization::instance) {
        pc->checkTyres();
        pc->checkSpoilers();
        pc->checkDecals();
    }
}

// Shows the colour bar alone, matching the pose that colors() selects in OnEnable.
void KX_Customization::onStart() {
    SetActive(colorBar, true);
    SetActive(tyreBar, false);
    SetActive(spoilerBar, false);
    SetActive(decalBar, false);
}

void KX_Customization::playBtnSound() {
    if (auto sm = KX_SoundManager::instance) sm->onButtonClickSound(sm->buttonMainSound);
}

// The quoted names are separate from the C++ identifiers, so renaming a member leaves the
// registered name as it was, odd spellings included.
void KX_Customization::Reflect(TypeBuilder<KX_Customization>& t) {
    t.field("defaultColor", &KX_Customization::defaultColor)
        .field("allColors", &KX_Customization::allColors)
        .field("UI_ColorsObj", &KX_Customization::UI_ColorsObj)
        .field("UI_TyresObj", &KX_Customization::UI_TyresObj)
        .field("UI_SpoilersObj", &KX_Customization::UI_SpoilersObj)
        .field("UI_DecalsObj", &KX_Customization::UI_DecalsObj)
        .field("Players", &KX_Customization::Players)
        .field("insufficentCash", &KX_Customization::insufficentCash)
        .field("successfullyPurchased", &KX_Customization::successfullyPurchased)
        .field("buyColorsBtn", &KX_Customization::buyColorsBtn)
        .field("buyTyresBtn", &KX_Customization::buyTyresBtn)
        .field("buySpoilerBtn", &KX_Customization::buySpoilerBtn)
        .field("buyDecalsBtn", &KX_Customization::buyDecalsBtn)
        .field("colorBar", &KX_Customization::colorBar)
        .field("tyreBar", &KX_Customization::tyreBar)
        .field("cameraColorPosition", &KX_Customization::cameraColorPosition)
        .field("cameraTyrePosition", &KX_Customization::cameraTyrePosition)
        .field("cameraSpoilerPosition", &KX_Customization::cameraSpoilerPosition)
        .field("cameraDecalsPosition", &KX_Customization::cameraDecalsPosition)
        .field("colorPosition", &KX_Customization::colorPosition)
        .field("tyrePosition", &KX_Customization::tyrePosition)
        .field("spoilerPosition", &KX_Customization::spoilerPosition)
        .field("decalsPosition", &KX_Customization::decalsPosition)
        .field("activeColorID", &KX_Customization::activeColorID)
        .field("spoilerBar", &KX_Customization::spoilerBar)
        .field("decalBar", &KX_Customization::decalBar)
        .field("insufficentText", &KX_Customization::insufficentText)
        .field("saveFailed", &KX_Customization::saveFailed)
        .field("premiumColorID", &KX_Customization::premiumColorID)
        .field("premiumTyreID", &KX_Customization::premiumTyreID)
        .field("premiumSpoilerID", &KX_Customization::premiumSpoilerID)
        .field("premiumDecalID", &KX_Customization::premiumDecalID)
        .field("premiumGems", &KX_Customization::premiumGems)
        .method("colors", &KX_Customization::colors)
        .method("tyres", &KX_Customization::tyres)
        .method("Spoilers", &KX_Customization::Spoilers)
        .method("Decals", &KX_Customization::Decals)
        .method("engines", &KX_Customization::engines)
        .method("updateColor", &KX_Customization::updateColor)
        .method("updateTyres", &KX_Customization::updateTyres)
        .method("updateSpoiler", &KX_Customization::updateSpoiler)
        .method("updateDecals", &KX_Customization::updateDecals)
        .method("buyColor", &KX_Customization::buyColor)
        .method("buyTyres", &KX_Customization::buyTyres)
        .method("buySpoiler", &KX_Customization::buySpoiler)
        .method("buyDecals", &KX_Customization::buyDecals)
        .method("backBtn", &KX_Customization::backBtn)
        .method("isColorPurchased", &KX_Customization::isColorPurchased)
        .method("isTyrePurchased", &KX_Customization::isTyrePurchased)
        .method("isSpoilerPurchased", &KX_Customization::isSpoilerPurchased)
        .method("isDecalPurchased", &KX_Customization::isDecalPurchased)
        .method("updateCameraPosition", &KX_Customization::updateCameraPosition)
        .method("onStart", &KX_Customization::onStart)
        .method("playBtnSound", &KX_Customization::playBtnSound);
}
KX_REGISTER(KX_Customization, kx::Behaviour)
