// KX_MainMenu: the main menu's flow on entry, its buttons and the Android back key.
#include "menus/KX_MainMenu.h"

#include "ads/AdmobAds.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "profile/KX_SaveData.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

namespace {
// Holds "on" or "off". soundOn and soundOff write it and checkSound reads it, so the choice
// outlasts the scene; a missing key counts as on.
const char* const kSoundKey = "sound";

// Scene references may be left unset: an empty one is skipped and the calling method carries on
// with its remaining steps.
void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// Query values keep only the unreserved characters; everything else is percent-encoded, so a
// package identifier can never add query keys or change the path.
std::string UrlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte above 127 held in a signed char would be negative, and the
    // shift below would then index outside the hex table.
    for (unsigned char c : s) {
        // Spelled out as ASCII ranges because the library's character tests depend on the current
        // locale.
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: '&' is 0x26, so
            // hex[2] and hex[6] produce "%26".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

void KX_MainMenu::Start() {
    if (AdmobAds::instance) AdmobAds::instance->HideBigBanner_1();
    if (AdmobAds::instance) AdmobAds::instance->ShowBanners();
    Cursor::SetVisible(true);
    Time::SetTimeScale(1);
    InitializeUI();
    // Goes through soundOn or soundOff, so entering the menu also sets the volume, picks the
    // visible sound button and plays the click. It runs before the music is started below, which
    // therefore begins with the volume already applied.
    checkSound();
    // The menu music needs the sound manager; without one the switch is skipped.
    if (auto sm = KX_SoundManager::instance) {
        sm->playMainMenuSound();
        SetActive(sm->mainMenuSound, true);
        SetActive(sm->gamePlaySound, false);
    }
    Analytics::ProgressionEvent(Analytics::ProgressionStatus::Start, "MainMenu");
}

void KX_MainMenu::Update() {
    // Held, not pressed: the exit dialog is opened again every frame while the key is down.
    if (Application::isAndroid() && Input::GetKey("Escape")) SetActive(ExitDialogue, true);
}

// Puts the three dialogs and the loading screen into a known hidden state, however the scene has
// them set. The two sound buttons are left to checkSound.
void KX_MainMenu::InitializeUI() {
    SetActive(SettingDialogue, false);
    SetActive(ExitDialogue, false);
    SetActive(Shop, false);
    SetActive(LoadingScreen, false);
}

// On a first run the key is missing, so soundOn is called and stores "on"; later entries find the
// key. A stored value that is neither "on" nor "off" changes neither volume nor buttons.
void KX_MainMenu::checkSound() {
    auto& store = KeyValueStore::Current();
    if (!store.HasKey(kSoundKey) || store.GetString(kSoundKey) == "on") {
        soundOn();
    } else if (store.GetString(kSoundKey) == "off") {
        soundOff();
    }
}

void KX_MainMenu::soundOn() {
    // Stored before ApplyVolume, which receives no argument telling it the new state.
    KeyValueStore::Current().SetString(kSoundKey, "on");
    KX_SoundManager::ApplyVolume();  // back to the stored volume
    SetActive(soundOffBtn, true);
    SetActive(soundOnBtn, false);
    playBtnSound();
}

void KX_MainMenu::soundOff() {
    KeyValueStore::Current().SetString(kSoundKey, "off");
    KX_SoundManager::ApplyVolume();  // silence on every screen until SOUND ON
    SetActive(soundOffBtn, false);
    SetActive(soundOnBtn, true);
    playBtnSound();  // inaudible: the volume is already 0
}

// The loading screen is switched on before the scene load is requested, so it covers the menu
// during the change. The target comes from NextScene, which Reflect exposes, so scene data can
// redirect the button.
void KX_MainMenu::PlayBtn() {
    playBtnSound();
    showAds();
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
    SetActive(LoadingScreen, true);
    SceneManager::LoadScene(SceneNameOf(NextScene));
}

void KX_MainMenu::showAds() {
    KX_SaveData::Instance().showAd();
}

void KX_MainMenu::playBtnSound() {
    KX_SoundManager::PlayClick();
}

// The caller supplies the dialog to open. An empty reference still plays the click but opens
// nothing.
void KX_MainMenu::DialogueOpen(Ref<SceneObject> dialogue) {
    playBtnSound();
    SetActive(dialogue, true);
}

void KX_MainMenu::openLink(const std::string& link) {
    playBtnSound();
    Application::OpenURL(link);
}

void KX_MainMenu::Exit() {
    playBtnSound();
    Application::Quit();
}

void KX_MainMenu::rateus() {
    Application::OpenURL(StorePageUrl(Application::storeHost(), Application::identifier()));
}

std::string KX_MainMenu::StorePageUrl(const std::string& storeHost, const std::string& package) {
    // Trailing slashes are dropped because the path below brings its own: a host ending in "//"
    // loses both and gets exactly one back. The dots of a package identifier are unreserved and
    // pass through UrlEncode unchanged.
    std::string host = storeHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + "/store/apps/details?id=" + UrlEncode(package);
}

void KX_MainMenu::Showbanner() {
    if (AdmobAds::instance) AdmobAds::instance->ShowBanners();
}

void KX_MainMenu::hidebanner() {
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
}

// The strings are the exposed names and are independent of the C++ identifiers. When a member is
// renamed, keep its string, or whatever refers to it by that name no longer finds it.
void KX_MainMenu::Reflect(TypeBuilder<KX_MainMenu>& t) {
    t.field("NextScene", &KX_MainMenu::NextScene)
        .field("SettingDialogue", &KX_MainMenu::SettingDialogue)
        .field("ExitDialogue", &KX_MainMenu::ExitDialogue)
        .field("Shop", &KX_MainMenu::Shop)
        .field("LoadingScreen", &KX_MainMenu::LoadingScreen)
        .field("soundOnBtn", &KX_MainMenu::soundOnBtn)
        .field("soundOffBtn", &KX_MainMenu::soundOffBtn)
        .method("InitializeUI", &KX_MainMenu::InitializeUI)
        .method("checkSound", &KX_MainMenu::checkSound)
        .method("soundOn", &KX_MainMenu::soundOn)
        .method("soundOff", &KX_MainMenu::soundOff)
        .method("PlayBtn", &KX_MainMenu::PlayBtn)
        .method("showAds", &KX_MainMenu::showAds)
        .method("playBtnSound", &KX_MainMenu::playBtnSound)
        .method("DialogueOpen", &KX_MainMenu::DialogueOpen)
        .method("openLink", &KX_MainMenu::openLink)
        .method("Exit", &KX_MainMenu::Exit)
        .method("rateus", &KX_MainMenu::rateus)
        .method("Showbanner", &KX_MainMenu::Showbanner)
        .method("hidebanner", &KX_MainMenu::hidebanner);
}
KX_REGISTER(KX_MainMenu, kx::Behaviour)
