// kxhunt in a web page. The browser's animation frames drive the windowed game; the profile lives
// in IndexedDB (an IDBFS folder, written back after every commit); a hidden tab pauses the game
// and its sound; the page's back navigation is the back key. A small query call lets the page
// (and the browser test) read the game's state: the scene, the frame rate, where a button is.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "platform/core/Log.h"
#include "platform/render/AdOverlayView.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UI.h"

using namespace kx;
using nlohmann::json;

namespace {

constexpr const char* kPersistFolder = "/persist";
constexpr const char* kStorePath = "/persist/kxhunt/profile.db";

struct Page {
    AppOptions options;
    std::unique_ptr<WindowedGame> game;
    bool hidden = false;
    bool stopped = false;
    bool haveCounter = false;
    uint32_t savedCounter = 0;  // the store file's change counter when it was last written back
    int backKeyUpIn = 0;        // frames until a pressed back key is released
};
Page& P() {
    static Page p;
    return p;
}

// SQLite bumps the 32-bit counter at byte 24 of the file header with every committed change
// (rollback journal), so a changed counter means a commit to write back.
bool StoreCounter(uint32_t* out) {
    int fd = open(kStorePath, O_RDONLY);
    if (fd < 0) return false;
    unsigned char b[4];
    bool ok = pread(fd, b, 4, 24) == 4;
    close(fd);
    if (ok) *out = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    return ok;
}

// Writes the profile back to IndexedDB once no transaction is open and something was committed.
// The copy is taken in one go between frames, so it always holds whole transactions.
void PersistIfChanged(bool force) {
    if (KeyValueStore::Current().transactionDepth() > 0) return;
    uint32_t counter = 0;
    if (!StoreCounter(&counter)) return;
    Page& p = P();
    if (!force && p.haveCounter && counter == p.savedCounter) return;
    p.haveCounter = true;
    p.savedCounter = counter;
    EM_ASM({ Module.kxPersist(); });
}

// The back key: what a phone's back button sends (the window names it "Escape"). It is held for
// a couple of frames, as a finger holds it, so code that reads the held key sees it too.
void PushBackKey(bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
    P().backKeyUpIn = down ? 3 : 0;
}

// A hunt that loses the page's attention opens its pause menu, as on a phone.
void PauseTheHunt() {
    SceneObject* pause = SceneObject::Find("/HUD/Pause");
    SceneObject* menu = SceneObject::Find("/Dialogs/PauseMenu");
    if (!pause || !pause->activeInHierarchy() || (menu && menu->activeInHierarchy())) return;
    auto* b = pause->GetComponent<Button>();
    if (b && b->IsInteractable()) b->Click();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Page& p = P();
    const bool hidden = e->hidden != 0;
    if (hidden == p.hidden) return EM_FALSE;
    p.hidden = hidden;
    if (hidden) {
        if (p.game) PauseTheHunt();
        PersistIfChanged(true);
    }
    EM_ASM({ Module.kxSetSoundRunning(!$0); }, hidden ? 1 : 0);
    return EM_FALSE;
}

void Frame() {
    Page& p = P();
    if (p.stopped) return;
    if (!p.game) {
        // The profile folder comes back from IndexedDB before the game may read it.
        if (!EM_ASM_INT({ return Module.kxStoreLoaded ? 1 : 0; })) return;
        std::string error;
        p.game = WindowedGame::Open(p.options, &error);
        if (!p.game) {
            Log::line("kxhunt: " + error);
            p.stopped = true;
            EM_ASM({ Module.kxFailed(UTF8ToString($0)); }, error.c_str());
            emscripten_cancel_main_loop();
            return;
        }
        EM_ASM({ Module.kxStarted(); });
    }
    if (p.hidden) return;
    const bool more = p.game->Step();
    if (p.backKeyUpIn > 0 && --p.backKeyUpIn == 0) PushBackKey(false);
    PersistIfChanged(false);
    if (!more) {
        p.stopped = true;
        PersistIfChanged(true);
        emscripten_cancel_main_loop();
        EM_ASM({ Module.kxFinished(); });
    }
}

// ---- what the page may ask

json RectOf(const std::string& path) {
    SceneObject* o = SceneObject::Find(path);
    json r = {{"found", o != nullptr}, {"active", o && o->activeInHierarchy()}};
    auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) return r;
    auto* b = o->GetComponent<Button>();
    r["interactable"] = b && b->IsInteractable();
    Rect s = EventSystem::ScreenRect(*rt);
    // Drawable pixels with the origin at the bottom-left; the page measures from the top-left.
    r["x"] = s.x + s.width * 0.5f;
    r["y"] = static_cast<float>(Screen::height()) - (s.y + s.height * 0.5f);
    r["w"] = s.width;
    r["h"] = s.height;
    return r;
}

float Field(Component* c, const char* name, float fallback) {
    if (!c || !c->type()) return fallback;
    for (const TypeInfo* t = c->type(); t; t = t->base())
        if (const FieldInfo* f = t->FindField(name)) {
            json v = f->get(c->type()->self(c), WriteCtx{});
            return v.is_number() ? v.get<float>() : fallback;
        }
    return fallback;
}

// The living creatures as the player's camera sees them, nearest first.
json Creatures() {
    json out = json::array();
    Camera* cam = Camera::main();
    for (SceneObject* o : SceneObject::FindGameObjectsWithTag("Enemy")) {
        if (!o->activeInHierarchy()) continue;
        Component* dm = o->GetComponent("DamageManager");
        if (!dm || Field(dm, "hp", 0) <= 0) continue;
        Transform* zone = o->transform().Find("Body");
        Vector3 at = zone ? zone->position() : o->transform().position();
        json c = {{"name", o->name()}, {"id", o->id()}};
        if (cam) {
            Vector3 s = cam->WorldToScreenPoint(at);
            c["x"] = s.x;
            c["y"] = static_cast<float>(Screen::height()) - s.y;
            c["ahead"] = s.z > 0;
            c["distance"] = Vector3::Distance(cam->transform()->position(), at);
        }
        out.push_back(c);
    }
    return out;
}

json State() {
    Page& p = P();
    json s = {{"started", p.game != nullptr}, {"stopped", p.stopped}, {"hidden", p.hidden}};
    if (!p.game) return s;
    auto& store = KeyValueStore::Current();
    s["scene"] = World::Current().activeSceneName();
    s["adModal"] = AdOverlayView::modal();
    if (AdOverlayView::modal()) {
        UiRect close = AdOverlayView::CloseButton(p.game->width(), p.game->height());
        s["adClose"] = {{"x", close.x + close.width * 0.5f}, {"y", close.y + close.height * 0.5f},
                        {"w", close.width}, {"h", close.height}};
    }
    s["frames"] = p.game->frameCount();
    s["fps"] = p.game->framesPerSecond();
    s["width"] = p.game->width();
    s["height"] = p.game->height();
    s["quality"] = QualitySettings::names()[QualitySettings::GetQualityLevel()];
    s["memoryMB"] = SystemInfo::systemMemorySize();
    s["coins"] = store.GetInt("coins", 0);
    s["level"] = store.GetInt("Level", 1);
    s["qualityChoice"] = store.GetString("QualityLevel", "");
    Camera* cam = Camera::main();
    if (cam) {
        Vector3 e = cam->transform()->eulerAngles();
        s["view"] = {{"yaw", e.y}, {"pitch", e.x}};
    }
    // The running hunt: its kills against what the mission asks.
    for (int n = 1; n <= 12; ++n) {
        SceneObject* level = SceneObject::Find("/Levels/Level" + std::to_string(n));
        if (!level || !level->activeInHierarchy()) continue;
        SceneObject* m = SceneObject::Find("/Levels/Level" + std::to_string(n) + "/Mission");
        Component* mission = m ? m->GetComponent("OnTrigerCall") : nullptr;
        s["hunt"] = {{"level", n}, {"kills", Field(mission, "EnemyCount", 0)},
                     {"needed", Field(mission, "LevelCompleteMission", 1)}};
        break;
    }
    if (SceneObject* player = SceneObject::Find("/Player/PlayerCamera")) {
        if (Component* w = player->GetComponent("Weapon")) s["shotsFired"] = Field(w, "shotsFired", 0);
    }
    return s;
}

}  // namespace

extern "C" {

// what: "state", "rect:/Path/To/Object", "creatures"; "back" presses the back key. The answer is
// JSON in memory the caller hands back to kx_web_free.
EMSCRIPTEN_KEEPALIVE char* kx_web_query(const char* what) {
    std::string q = what ? what : "";
    json answer;
    if (q == "state") answer = State();
    else if (q.rfind("rect:", 0) == 0) answer = RectOf(q.substr(5));
    else if (q == "creatures") answer = Creatures();
    else if (q == "back") {
        if (P().backKeyUpIn == 0) PushBackKey(true);
        answer = true;
    } else
        answer = {{"error", "unknown question: " + q}};
    std::string text = answer.dump();
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

EMSCRIPTEN_KEEPALIVE void kx_web_free(char* p) { std::free(p); }

}  // extern "C"

int main() {
    Page& p = P();
    p.options.storePath = kStorePath;
    p.options.touchControls = true;
    // ?scene=NAME starts in another scene than the splash, as --scene does on the desktop.
    const int scenePtr = EM_ASM_INT({
        var v = new URLSearchParams(location.search).get("scene") || "";
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    });
    char* scene = reinterpret_cast<char*>(static_cast<uintptr_t>(scenePtr));
    if (scene) {
        p.options.startScene = scene;
        std::free(scene);
    }
    Log::setCapture(false);
    // The profile folder is backed by IndexedDB; the page loads it before the first frame.
    EM_ASM(
        {
            var folder = UTF8ToString($0);
            try { FS.mkdir(folder); } catch (e) {}
            FS.mount(IDBFS, {}, folder);
            Module.kxLoadStore();
        },
        kPersistFolder);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
