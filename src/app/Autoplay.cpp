// Autoplay: a player made of code. It sees the game as a player does (what is on screen, where the
// creatures are) and acts only through input: pointer presses on buttons and the look axes.
// Game components are reached by their registered names, as scenes and scripts reach them.
#include "app/Autoplay.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "menus/KX_Customization.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/input/Input.h"
#include "platform/kit/ActionCamera.h"
#include "platform/net/Http.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UI.h"

namespace kx {

namespace fs = std::filesystem;

namespace {

struct EnvInfo {
    const char* name;       // as on the command line
    const char* scene;      // the gameplay scene
    const char* modeButton; // on the mode panel
    const char* grid;       // the level grid and its button panel
    const char* panel;
};

const EnvInfo kEnvs[] = {
    {"normal", "KX_Gameplay", "Forest", "ForestLevels", "LevelsPanel"},
    {"snow", "KX_Gameplay Snow", "Snow", "SnowLevels", "LevelsPanelSnow"},
    {"desert", "KX_Gameplay Desert", "Desert", "DesertLevels", "LevelsPanelDesert"},
};

const EnvInfo* FindEnv(const std::string& name) {
    for (auto& e : kEnvs)
        if (name == e.name) return &e;
    return nullptr;
}

// A registered field of a component, as JSON (null when absent).
json FieldOf(Component* c, const std::string& name) {
    if (!c || !c->type()) return nullptr;
    for (const TypeInfo* t = c->type(); t; t = t->base())
        if (const FieldInfo* f = t->FindField(name)) return f->get(c->type()->self(c), WriteCtx{});
    return nullptr;
}

float FloatField(Component* c, const std::string& name, float fallback) {
    json v = FieldOf(c, name);
    return v.is_number() ? v.get<float>() : fallback;
}

json CallOn(Component* c, const std::string& method) {
    if (!c || !c->type()) return nullptr;
    const MethodInfo* m = c->type()->FindMethod(method, 0);
    if (!m) return nullptr;
    ReadCtx ctx(ReadCtx::Mode::Script);
    return m->invoke(c->type()->self(c), {}, ctx);
}

SceneObject* Child(SceneObject* o, const char* name) {
    if (!o) return nullptr;
    Transform* t = o->transform().Find(name);
    return t ? t->gameObject() : nullptr;
}

float SignedAngle(float a) { return a > 180 ? a - 360 : a; }

class AutoPlayer {
public:
    AutoPlayer(const EnvInfo& env, AutoplayFrame frame) : env_(&env), frame_(std::move(frame)) {}

    AutoplayResult Play() {
        AutoplayResult r;
        std::ostringstream s;
        s << "autoplay " << env_->name << ": ";
        if (!ToTheHunt()) {
            s << "did not reach the hunt (" << trouble_ << ")";
            return Finish(r, s.str());
        }
        HuntReport one = Hunt(1);
        r.level1 = one.completed;
        s << "level 1 " << one.Describe();
        if (one.completed) {
            CollectReward();
            if (Press("/Dialogs/LevelComplete/Window/Next") &&
                WaitUntil([&] { return Active("/Levels/Level2"); }, 10)) {
                HuntReport two = Hunt(2);
                r.level2 = two.completed;
                s << "; level 2 " << two.Describe();
            } else {
                s << "; level 2 did not start";
            }
        }
        s << "; coins " << KeyValueStore::Current().GetInt("coins", 0) << ", gems "
          << KeyValueStore::Current().GetInt("gems", 0) << ", " << frames_ << " frames";
        r.exitCode = r.level1 ? 0 : 1;
        return Finish(r, s.str());
    }

private:
    struct HuntReport {
        bool completed = false;
        bool failed = false;
        int kills = 0;
        int shots = 0;
        int attempts = 1;
        double seconds = 0;
        std::string Describe() const {
            std::ostringstream s;
            char t[32];
            std::snprintf(t, sizeof t, "%.1f", seconds);
            s << (completed ? "completed" : failed ? "failed" : "unfinished") << " in " << t << " s (" << kills
              << " kills, " << shots << " shots" << (attempts > 1 ? ", " + std::to_string(attempts) + " attempts" : "")
              << ")";
            return s.str();
        }
    };

    // The summary line is the caller's to print (standard output); the log has the rest.
    AutoplayResult Finish(AutoplayResult& r, const std::string& line) {
        r.summary = line;
        return r;
    }

    // ---- frames and waiting ----
    bool Step() {
        if (budget_ > 0 && frames_ >= budget_) stopped_ = true;
        if (stopped_) return false;
        CloseInterstitial();
        SkipKillView();
        ++frames_;
        if (!frame_()) stopped_ = true;
        if (budget_ > 0) Ledger();
        return !stopped_;
    }
    // The kill view is skipped as a player in a hurry does: a key press the frame after it starts.
    void SkipKillView() {
        ActionCamera* cam = ActionCamera::Find();
        const bool viewing = cam && cam->viewing;
        if (skipKeyDown_) {
            Input::SetKey("Space", false);
            skipKeyDown_ = false;
        } else if (viewing) {
            Input::SetKey("Space", true);
            skipKeyDown_ = true;
        }
    }
    // A full-screen interstitial (drawn by the window) is closed with its close button once it
    // has been seen for a moment; a rewarded video runs to its end by itself.
    void CloseInterstitial() {
        if (!AdOverlay::busy() || AdOverlay::Current().kind != SdkOverlay::Kind::Interstitial) {
            overlaySince_ = -1;
            return;
        }
        if (overlaySince_ < 0) overlaySince_ = Now();
        if (Now() - overlaySince_ >= 1.0) {
            Log::line("autoplay: closing the interstitial");
            AdOverlay::Close();
            overlaySince_ = -1;
        }
    }
    double Now() const { return World::Current().unscaledTime(); }
    bool Wait(double seconds) {
        double end = Now() + seconds;
        while (Now() < end)
            if (!Step()) return false;
        return true;
    }
    bool WaitUntil(const std::function<bool()>& done, double limit) {
        double end = Now() + limit;
        while (!done()) {
            if (Now() >= end || !Step()) return false;
        }
        return true;
    }
    // The ad networks answer in wall-clock time, not game time: while a player waits for a video,
    // frames go on at their own pace and the wait ends when the answer is in (or after `wallLimit`).
    bool WaitForAds(const std::function<bool()>& done, double wallLimit) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallLimit);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end || !Step()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool Scene(const char* name) const { return World::Current().activeSceneName() == name; }
    static bool Active(const std::string& path) {
        SceneObject* o = SceneObject::Find(path);
        return o && o->activeInHierarchy();
    }

    // A player's tap: the pointer goes down over the button's rectangle and comes up again.
    bool Press(const std::string& path) {
        // An ad overlay covers the screen for a few seconds; a player waits for it to go.
        WaitUntil([] { return !Active("/adsManager/AdCanvas"); }, 10);
        SceneObject* o = SceneObject::Find(path);
        auto* b = o ? o->GetComponent<Button>() : nullptr;
        auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!b || !rt || !b->IsInteractable()) {
            trouble_ = "no button to press at " + path;
            Log::line("autoplay: " + trouble_);
            return false;
        }
        Rect r = EventSystem::ScreenRect(*rt);
        Input::SetMousePosition(Vector3(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0));
        Input::SetMouseButton(0, true);
        if (!Step()) return false;
        Input::SetMouseButton(0, false);
        return Step();
    }

    // ---- the menus ----
    bool ToTheHunt() { return ToTheShowroom() && FromTheShowroom(1); }
    bool ToTheShowroom() {
        if (!WaitUntil([&] { return Scene("KX_MainMenu"); }, 15)) return Trouble("the main menu never came");
        Log::line("autoplay: main menu");
        if (!Wait(1) || !Press("/MenuCanvas/Play")) return false;
        if (!WaitUntil([&] { return Scene("KX_PlayerSelection"); }, 10)) return Trouble("no showroom");
        Log::line("autoplay: showroom");
        return Wait(1);
    }
    // From the showroom to level `level` of the environment (0: the highest one open).
    bool FromTheShowroom(int level) {
        if (!Press("/SelectionCanvas/SelectionUI/Play")) return false;
        if (!WaitUntil([&] { return Scene("KX_LevelSelection"); }, 15)) return Trouble("no level selection");
        Log::line("autoplay: level selection");
        if (!Wait(1)) return false;
        std::string mode = std::string("/LevelCanvas/ModeSelection/") + env_->modeButton;
        std::string grid = std::string("/LevelCanvas/") + env_->grid;
        // A locked mode asks for a rewarded video; the player presses again once it is unlocked.
        for (int tries = 0; tries < 8 && !Active(grid); ++tries) {
            if (!Press(mode)) return false;
            WaitForAds([&] { return Active(grid) || !Active(mode + "/Locked"); }, 3);
            if (!Active(grid) && !Active(mode + "/Locked") && !Press(mode)) return false;
        }
        if (!Active(grid)) return Trouble("the " + std::string(env_->modeButton) + " mode stayed locked");
        Log::line(std::string("autoplay: ") + env_->modeButton + " levels");
        std::string panel = grid + "/" + env_->panel + "/";
        if (level == 0) {
            for (int n = 1; n <= 12; ++n) {
                SceneObject* o = SceneObject::Find(panel + std::to_string(n));
                auto* b = o ? o->GetComponent<Button>() : nullptr;
                if (b && b->IsInteractable()) level = n;
            }
            if (level == 0) return Trouble("no level open");
            // A level given up on before is left for later: an earlier one is played instead.
            if (level > 1 && givenUp_[env_->name] == level) level = 1 + replays_++ % (level - 1);
        }
        if (!Press(panel + std::to_string(level))) return false;
        if (!WaitUntil([&] { return Active("/LevelCanvas/LoadingScreen/Continue"); }, 15))
            return Trouble("the loader never finished");
        if (!Press("/LevelCanvas/LoadingScreen/Continue")) return false;
        std::string levelPath = "/Levels/Level" + std::to_string(level);
        if (!WaitUntil([&] { return Scene(env_->scene) && Active(levelPath); }, 15))
            return Trouble("the hunt never started");
        Log::line(std::string("autoplay: ") + env_->scene + " level " + std::to_string(level) + " (frame " +
                  std::to_string(frames_) + ")");
        return true;
    }
    bool Trouble(const std::string& what) {
        trouble_ = what;
        Log::line("autoplay: " + what);
        return false;
    }

    // ---- the hunt ----
    struct Seen {
        Vector3 position;
        double time = 0;
        Vector3 velocity;
    };

    // The living creature to shoot next: the nearest one in range with a clear line, aimed at
    // its heart (or its body, for creatures without one).
    SceneObject* PickZone(Vector3 eye) {
        SceneObject* best = nullptr;
        float bestDist = 170;
        for (SceneObject* o : SceneObject::FindGameObjectsWithTag("Enemy")) {
            Component* dm = o->GetComponent("DamageManager");
            if (!dm || FloatField(dm, "hp", 0) <= 0) continue;
            if (auto it = blocked_.find(o->id()); it != blocked_.end() && it->second > World::Current().time()) continue;
            SceneObject* zone = Child(o, "Heart");
            if (!zone) zone = Child(o, "Body");
            if (!zone || !zone->activeInHierarchy()) continue;
            float d = Vector3::Distance(zone->transform().position(), eye);
            if (d < bestDist) {
                bestDist = d;
                best = zone;
            }
        }
        return best;
    }

    void Track(SceneObject* zone) {
        double t = World::Current().time();
        Vector3 p = zone->transform().position();
        auto& s = seen_[zone->id()];
        if (s.time > 0 && t > s.time) s.velocity = (p - s.position) / static_cast<float>(t - s.time);
        s.position = p;
        s.time = t;
    }

    HuntReport Hunt(int level) {
        HuntReport rep;
        seen_.clear();  // creatures of earlier hunts are gone
        blocked_.clear();
        double start = World::Current().time();
        double startReal = Now();
        std::string levelPath = "/Levels/Level" + std::to_string(level);
        uint64_t chasing = 0;
        double chaseSince = 0;
        bool aligned = false;
        // Every way round this loop either runs a frame or changes what the next round sees; once
        // the frame budget is spent nothing runs a frame any more, so that ends the hunt.
        while (!stopped_ && Now() - startReal < 400) {
            if (Active("/Dialogs/LevelComplete")) {
                rep.completed = true;
                break;
            }
            if (Active("/Dialogs/LevelFailed")) {
                Log::line("autoplay: level " + std::to_string(level) + " failed, trying again");
                if (rep.attempts >= 3 || !Press("/Dialogs/LevelFailed/Window/Restart")) {
                    rep.failed = true;
                    break;
                }
                ++rep.attempts;
                WaitUntil([&] { return Active(levelPath) && !Active("/Dialogs/LevelFailed"); }, 10);
                seen_.clear();
                continue;
            }
            if (Active("/HUD/Objective/Ok")) {
                if (!Press("/HUD/Objective/Ok")) break;
                continue;
            }
            SceneObject* cam = SceneObject::Find("/Player/PlayerCamera");
            SceneObject* rig = SceneObject::Find("/Player");
            Component* weapon = cam ? cam->GetComponent("Weapon") : nullptr;
            Component* mission = nullptr;
            if (SceneObject* m = SceneObject::Find(levelPath + "/Mission")) mission = m->GetComponent("OnTrigerCall");
            int kills = static_cast<int>(FloatField(mission, "EnemyCount", 0));
            int needed = static_cast<int>(FloatField(mission, "LevelCompleteMission", 1));
            if (kills > rep.kills) Log::line("autoplay: level " + std::to_string(level) + " kill " + std::to_string(kills));
            rep.kills = kills;
            // During an opening sequence the hunter is not there yet; after the last kill the
            // level ends by itself.
            if (!cam || !rig || !weapon || !cam->activeInHierarchy() || kills >= needed ||
                World::Current().timeScale() == 0) {
                if (!Step()) break;
                continue;
            }
            Vector3 eye = cam->transform().position();
            SceneObject* zone = PickZone(eye);
            if (!zone) {
                // Nothing in sight: look around slowly, as a player scanning the field.
                Input::SetAxis("Mouse X", 0.6f);
                if (!Step()) break;
                continue;
            }
            SceneObject* creature = zone->parent();
            if (creature->id() != chasing) {
                chasing = creature->id();
                chaseSince = World::Current().time();
            } else if (World::Current().time() - chaseSince > 20) {
                blocked_[chasing] = World::Current().time() + 10;  // give this one a rest
                chasing = 0;
                continue;
            }
            Track(zone);
            Vector3 p = zone->transform().position();
            float d = Vector3::Distance(p, eye);
            float speed = FloatField(weapon, "BulletSpeed", 400);
            p = p + seen_[zone->id()].velocity * (d / speed + 0.03f);
            Vector3 dir = p - eye;
            float wantYaw = std::atan2(dir.x, dir.z) * Mathf::Rad2Deg;
            float wantPitch = -std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z)) * Mathf::Rad2Deg;
            float yaw = rig->transform().eulerAngles().y;
            float pitch = SignedAngle(cam->transform().localEulerAngles().x);
            float dy = Mathf::DeltaAngle(yaw, wantYaw);
            float dp = wantPitch - pitch;
            float fov = cam->GetComponent<Camera>() ? cam->GetComponent<Camera>()->fieldOfView : 60;
            float scale = FloatField(weapon, "LookSensitivity", 2) * fov / FloatField(weapon, "NormalFOV", 60);
            bool onTarget = std::fabs(dy) < 0.3f && std::fabs(dp) < 0.3f;
            if (onTarget && aligned && !FieldOf(weapon, "reloading").get<bool>()) {
                // Only shoot when the first thing under the crosshair is the creature itself.
                json aim = CallOn(weapon, "AimPoint");
                Vector3 hit = p;
                if (aim.is_array() && aim.size() == 3) hit = Vector3(aim[0].get<float>(), aim[1].get<float>(), aim[2].get<float>());
                if (Vector3::Distance(eye, hit) < d - 2.5f) {
                    blocked_[creature->id()] = World::Current().time() + 3;
                    aligned = false;
                    continue;
                }
                if (std::getenv("KXHUNT_AUTOPLAY_DEBUG")) {
                    char b[256];
                    std::snprintf(b, sizeof b, "autoplay: shot at %s d=%.1f zone=(%.1f %.1f %.1f) aim=(%.1f %.1f %.1f) hp=%.0f",
                                  creature->name().c_str(), d, p.x, p.y, p.z, hit.x, hit.y, hit.z,
                                  FloatField(creature->GetComponent("DamageManager"), "hp", -1));
                    Log::line(b);
                }
                int before = static_cast<int>(FloatField(weapon, "shotsFired", 0));
                if (!Press("/HUD/Fire")) break;
                if (static_cast<int>(FloatField(weapon, "shotsFired", 0)) > before) ++rep.shots;
                aligned = false;
                continue;
            }
            aligned = onTarget;
            Input::SetAxis("Mouse X", Mathf::Clamp(dy, -20.f, 20.f) / scale);
            Input::SetAxis("Mouse Y", -Mathf::Clamp(dp, -20.f, 20.f) / scale);
            if (!Step()) break;
        }
        rep.seconds = World::Current().time() - start;
        Log::line("autoplay: level " + std::to_string(level) + " " + rep.Describe());
        return rep;
    }

    // The double-reward button asks for a video; its reward comes back while the dialog waits.
    void CollectReward(int tries = 5) {
        if (!Active("/Dialogs/LevelComplete/Window/DoubleReward")) return;
        int coins = KeyValueStore::Current().GetInt("coins", 0);
        // A video that is not ready yet gives nothing; the player taps again a little later.
        bool doubled = false;
        for (; tries > 0 && !doubled; --tries) {
            if (!Press("/Dialogs/LevelComplete/Window/DoubleReward")) return;
            doubled = WaitForAds([&] { return !Active("/Dialogs/LevelComplete/Window/DoubleReward"); }, 2);
        }
        if (doubled)
            Log::line("autoplay: reward doubled, coins " + std::to_string(coins) + " -> " +
                      std::to_string(KeyValueStore::Current().GetInt("coins", 0)));
        else
            Log::line("autoplay: no video came for the double reward");
    }


public:
    // The endless session (--frames N): round after round of the three environments, up to three
    // levels in a row each, back to the showroom between rounds to spend the coins on weapons and
    // items, until N frames have run.
    AutoplayResult PlayOn(long budget) {
        budget_ = budget;
        AutoplayResult r;
        int completed = 0, failed = 0, kills = 0, rounds = 0;
        bool ok = ToTheShowroom();
        while (ok && !stopped_) {
            env_ = &kEnvs[rounds++ % 3];
            if (!Shop() || !FromTheShowroom(0)) break;
            for (int n = 0; n < 3; ++n) {
                int level = ActiveLevel();
                HuntReport h = Hunt(level);
                kills += h.kills;
                if (stopped_) break;
                h.completed ? ++completed : ++failed;
                if (!h.completed) {
                    givenUp_[env_->name] = level;
                    break;
                }
                CollectReward(1);
                if (n == 2) break;
                if (!Press("/Dialogs/LevelComplete/Window/Next") ||
                    !WaitUntil([&] { return ActiveLevel() > 0 && !Active("/Dialogs/LevelComplete"); }, 15)) {
                    ok = stopped_ || Trouble("the next level never started");
                    break;
                }
            }
            if (ok && !stopped_) ok = BackToTheShowroom();
        }
        bool troubled = !trouble_.empty() && !(budget_ > 0 && frames_ >= budget_);
        std::ostringstream s;
        s << "autoplay endless: " << frames_ << " frames, " << rounds << " rounds, " << completed
          << " levels completed, " << failed << " not, " << kills << " kills, " << purchases_ << " purchases; coins "
          << KeyValueStore::Current().GetInt("coins", 0) << ", gems " << KeyValueStore::Current().GetInt("gems", 0);
        if (troubled) s << "; stopped: " << trouble_;
        r.level1 = completed > 0;
        r.level2 = completed > 1;
        r.exitCode = !troubled && completed > 0 ? 0 : 1;
        return Finish(r, s.str());
    }

private:
    static int ActiveLevel() {
        for (int n = 1; n <= 12; ++n)
            if (Active("/Levels/Level" + std::to_string(n))) return n;
        return 0;
    }

    // From a level's closing dialog through the level selection back to the showroom.
    bool BackToTheShowroom() {
        std::string menu = Active("/Dialogs/LevelFailed")     ? "/Dialogs/LevelFailed/Window/Menu"
                           : Active("/Dialogs/LevelComplete") ? "/Dialogs/LevelComplete/Window/Menu"
                                                              : "/Dialogs/PauseMenu/Window/Menu";
        // A hunt given up on (no dialog): the player pauses and leaves through the pause menu.
        if (!Active("/Dialogs/LevelFailed") && !Active("/Dialogs/LevelComplete") && !Press("/HUD/Pause")) return false;
        if (!Press(menu)) return false;
        if (!WaitUntil([&] { return Scene("KX_LevelSelection"); }, 15)) return Trouble("no level selection");
        if (!Wait(0.5)) return false;
        // LEVELS lands on the hunt's own level grid: its MODES button leads back to the modes.
        for (const auto& e : kEnvs) {
            std::string grid = std::string("/LevelCanvas/") + e.grid;
            if (Active(grid)) {
                if (!Press(grid + "/Modes") || !Wait(0.5)) return false;
                break;
            }
        }
        if (!Press("/LevelCanvas/ModeSelection/Back")) return false;
        // The way back to the showroom loads by itself; an older loader waits for CONTINUE.
        if (!WaitUntil([&] { return Scene("KX_PlayerSelection") || Active("/LevelCanvas/BackLoadingScreen/Continue") ||
                                    Active("/LevelCanvas/LoadingScreen/Continue"); },
                       15))
            return Trouble("the loader never finished");
        for (const char* cont : {"/LevelCanvas/BackLoadingScreen/Continue", "/LevelCanvas/LoadingScreen/Continue"})
            if (!Scene("KX_PlayerSelection") && Active(cont) && !Press(cont)) return false;
        if (!WaitUntil([&] { return Scene("KX_PlayerSelection"); }, 15)) return Trouble("no showroom");
        Log::line("autoplay: showroom");
        return Wait(0.5);
    }

    // In the showroom: every weapon that the coins pay for, then one item of the shop, then back
    // to a weapon that can be played.
    bool Shop() {
        const std::string ui = "/SelectionCanvas/SelectionUI/";
        SceneObject* owner = SceneObject::Find("/PlayerSelection");
        Component* sel = owner ? owner->GetComponent("KX_PlayerSelection") : nullptr;
        auto coins = [] { return KeyValueStore::Current().GetInt("coins", 0); };
        auto price = [&] {
            json p = FieldOf(sel, "Players");
            int i = static_cast<int>(FloatField(sel, "current", 0));
            return p.is_array() && i >= 0 && i < static_cast<int>(p.size()) ? p[i].value("CoinsPrice", 0) : 0;
        };
        for (int n = 0; n < 4; ++n) {
            if (Active(ui + "Buy") && price() > 0 && coins() >= price()) {
                Log::line("autoplay: buying weapon " + std::to_string(static_cast<int>(FloatField(sel, "current", 0))) +
                          " for " + std::to_string(price()) + " coins");
                if (!Press(ui + "Buy")) return false;
                ++purchases_;
            }
            if (!Active(ui + "Next") || !Press(ui + "Next")) break;
        }
        while (!Active(ui + "Play") && Active(ui + "Prev"))
            if (!Press(ui + "Prev")) return false;
        if (coins() >= 100 && !BuyItem()) return false;
        return Active(ui + "Play") || Trouble("no weapon to play with");
    }

    // One item of the shop's four categories in turn: the first one not owned yet.
    bool BuyItem() {
        static const char* const kTabs[][3] = {
            {"PaintTab", "ColorBar", "Color"}, {"GripTab", "GripBar", "Grip"},
            {"ScopeTab", "ScopeBar", "Scope"}, {"DecalTab", "DecalBar", "Decal"}};
        const std::string shop = "/SelectionCanvas/Customization/";
        if (!Press("/SelectionCanvas/SelectionUI/Customize")) return false;
        for (int t = 0; t < 4; ++t) {
            const auto& tab = kTabs[(itemTab_ + t) % 4];
            if (!Press(shop + tab[0])) return false;
            std::string bar = shop + tab[1] + "/";
            for (int id = 1; id < 6; ++id) {
                std::string item = bar + tab[2] + std::to_string(id);
                SceneObject* label = SceneObject::Find(item + "/Price");
                Text* text = label ? label->GetComponent<Text>() : nullptr;
                // Coin-priced items only: the premium ones cost gems, which the session keeps.
                if (!text || text->text != "Price:" + std::to_string(KX_Customization::ItemPrice)) continue;
                if (!Press(item) || !Active(bar + "Buy")) continue;
                Log::line(std::string("autoplay: buying ") + tab[2] + " " + std::to_string(id) + " for 100 coins");
                if (!Press(bar + "Buy")) return false;
                ++purchases_;
                itemTab_ = (itemTab_ + t + 1) % 4;
                if (Active(shop + "Purchased/Ok") && !Press(shop + "Purchased/Ok")) return false;
                return Press(shop + "Back");
            }
        }
        return Press(shop + "Back");  // everything is owned
    }

    // After every frame of the endless session: the profile's balance, progress and owned items,
    // logged whenever they changed. Writes are committed when the store call returns, so each
    // line shows a state that is on disk.
    void Ledger() {
        auto& kv = KeyValueStore::Current();
        std::ostringstream s;
        s << "autoplay: profile coins=" << kv.GetInt("coins", 0) << " gems=" << kv.GetInt("gems", 0)
          << " levels=" << kv.GetInt("Level", 1) << "," << kv.GetInt("levelSnow", 1) << ","
          << kv.GetInt("levelDesert", 1) << " owned=";
        const char* sep = "";
        for (const std::string& k : kv.Keys()) {
            bool weapon = k.rfind("UnlockedPlayer", 0) == 0 && kv.GetString(k) == "Purchased";
            bool item = k.find("Purchased") != std::string::npos && kv.GetInt(k) == 2;
            if (weapon || item) {
                s << sep << k;
                sep = ",";
            }
        }
        std::string line = s.str();
        if (line != ledger_) Log::line(line);
        ledger_ = std::move(line);
    }

    long budget_ = 0;
    int purchases_ = 0;
    int replays_ = 0;
    std::map<std::string, int> givenUp_;  // per environment
    int itemTab_ = 0;
    std::string ledger_;

    const EnvInfo* env_;
    AutoplayFrame frame_;
    bool stopped_ = false;
    long frames_ = 0;
    bool skipKeyDown_ = false;
    double overlaySince_ = -1;
    std::string trouble_;
    std::map<uint64_t, Seen> seen_;
    std::map<uint64_t, double> blocked_;
};

}  // namespace

AutoplayResult PlayThrough(const std::string& env, const AutoplayFrame& frame, long frames) {
    const EnvInfo* e = FindEnv(env);
    if (!e) {
        AutoplayResult r;
        r.exitCode = 2;
        r.summary = "autoplay: unknown environment \"" + env + "\" (normal, snow or desert)";
        return r;
    }
    AutoPlayer player(*e, frame);
    return frames > 0 ? player.PlayOn(frames) : player.Play();
}

int RunAutoplay(const AppOptions& options) {
    std::string env = options.env.empty() ? "normal" : options.env;
    if (!FindEnv(env)) {
        std::fprintf(stderr, "kxhunt: unknown environment \"%s\" (normal, snow or desert)\n", env.c_str());
        return 2;
    }
    // A fresh profile in a folder of its own, so the hunt starts at level 1, unless a store is named.
    AppOptions run = options;
    fs::path tempDir;
    if (run.storePath.empty()) {
        tempDir = fs::temp_directory_path() / ("kxhunt-autoplay-" + std::to_string(getpid()));
        fs::remove_all(tempDir);
        fs::create_directories(tempDir);
        run.storePath = (tempDir / "profile.db").string();
    }
    std::string error;
    if (!SetUpGame(run, false, &error)) {
        std::fprintf(stderr, "kxhunt: %s\n", error.c_str());
        return 2;
    }
    Random::InitState(1);  // the same run every time
    auto& w = World::Current();

    int code = 1;
    if (!w.ReplaceSceneNow(0)) {
        std::fprintf(stderr, "kxhunt: %s\n", w.lastLoadError().c_str());
        code = 2;
    } else {
        std::string loadError;
        AutoplayResult r = PlayThrough(env, [&w, &loadError] {
            w.Frame(0.02f);
            if (w.lastLoadError() != loadError) {
                // The scene that could not be read did not replace the running one, which goes on;
                // the player waits for what does not come and gives up.
                loadError = w.lastLoadError();
                Log::line("autoplay: " + loadError + "; " + w.activeSceneName() + " is still running");
            }
            return true;
        }, options.maxFrames);
        std::printf("%s\n", r.summary.c_str());
        code = r.exitCode;
    }
    World::Reset();
    HttpClient::Instance().Shutdown();
    MainThreadQueue::main().drain();
    if (!tempDir.empty()) {
        KeyValueStore::SetCurrent(KeyValueStore::OpenInMemory());
        std::error_code ec;
        fs::remove_all(tempDir, ec);
    }
    return code;
}

}  // namespace kx
