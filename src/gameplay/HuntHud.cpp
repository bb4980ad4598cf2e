// HuntHud: kills, clip, reload, hit marker and the threat warning, from the live hunt.
#include "gameplay/HuntHud.h"

#include <cctype>
#include <cmath>

#include "creatures/AnimalsAttack.h"
#include "gameplay/OnTrigerCall.h"
#include "platform/math/TextForms.h"

using namespace kx;

namespace {

// Called every frame, so it touches the object only when its state differs; an unset reference is
// passed over.
void Show(const Ref<SceneObject>& o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

void SetText(const Ref<Text>& t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}

// Works on its own copy, byte by byte. The cast to unsigned char is needed because toupper is
// undefined for negative values, which a plain char can hold.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void HuntHud::Update() {
    Kills();
    Clip();
    Marker();
    Threat();
    KillView();
}

// Without a mission, or with a target of 0 or less, the label is blanked. Kills beyond the target
// are capped: 4 kills of 3 read "KILLS 3/3".
void HuntHud::Kills() {
    if (!killText) return;
    OnTrigerCall* mission = OnTrigerCall::instance.get();
    if (!mission || mission->LevelCompleteMission <= 0) {
        SetText(killText, "");
        return;
    }
    SetText(killText, "KILLS " + FormatInt(std::min(mission->EnemyCount, mission->LevelCompleteMission)) + "/" +
                          FormatInt(mission->LevelCompleteMission));
}

void HuntHud::Clip() {
    Weapon* w = weapon.get();
    // With no weapon the clip, reload bar and crosshair keep their last state.
    if (!w) return;
    if (w->ClipSize <= 0) {
        SetText(ammoText, "");
    } else if (w->reloading) {
        SetText(ammoText, "RELOADING");
    } else {
        // One mark per round: full ones left, hollow ones spent.
        std::string rounds;
        // With 3 rounds left in a clip of 5 the label reads "3/5  III..".
        for (int i = 0; i < w->ClipSize; ++i) rounds += i < w->Ammo ? "I" : ".";
        SetText(ammoText, FormatInt(w->Ammo) + "/" + FormatInt(w->ClipSize) + "  " + rounds);
    }
    Show(reloadPanel, w->reloading);
    if (reloadBar) reloadBar->SetFillAmount(w->reloadProgress());
    Show(crosshair, !w->zoomed);
}

void HuntHud::Marker() {
    Weapon* w = weapon.get();
    if (!w || !hitMarker) return;
    // A negative lastHitTime counts as no hit yet. The small margin keeps rounding from holding
    // the marker for an extra frame: a hit at 10 s with 0.35 s shows until just before 10.35 s.
    const bool recent = w->lastHitTime >= 0 && World::Current().time() < w->lastHitTime + HitMarkerTime - 1e-5;
    Show(hitMarker, recent);
}

// Both directions are flattened to the ground plane, so height and pitch don't matter. Looking
// along (0, 0, 1), a point offset by (1, 0, 1) lies at 45 degrees and gives "right", (-1, 0, 1)
// gives "left", and (1, 0, -3), at about 162 degrees, gives "behind".
std::string HuntHud::SideOf(Vector3 eye, Vector3 forward, Vector3 point) {
    Vector3 f(forward.x, 0, forward.z), to(point.x - eye.x, 0, point.z - eye.z);
    // A point straight above or below, or a vertical view, leaves no horizontal direction to
    // measure an angle from.
    if (to.magnitude() < 1e-3f || f.magnitude() < 1e-3f) return "ahead";
    const float a = Vector3::SignedAngle(f, to, Vector3::up());
    if (std::fabs(a) <= 35) return "ahead";
    if (std::fabs(a) >= 145) return "behind";
    return a > 0 ? "right" : "left";
}

// Picks one creature, the nearest that is closing in, then sets side, text and panel position from
// it before showing the panel.
void HuntHud::Threat() {
    Weapon* w = weapon.get();
    Transform* eye = w ? w->transform() : nullptr;
    AnimalsAttack* nearest = nullptr;
    if (eye)
        for (AnimalsAttack* a : SceneObject::FindObjectsOfType<AnimalsAttack>()) {
            // A creature at exactly WarnWithin still counts; at equal distances the first one
            // found stays.
            if (!a->enabled() || !a->closingIn || a->distance > WarnWithin) continue;
            if (!nearest || a->distance < nearest->distance) nearest = a;
        }
    // Also reached when there is no weapon, since its transform serves as the eye.
    if (!nearest) {
        threatSide.clear();
        Show(threatPanel, false);
        return;
    }
    threatSide = SideOf(eye->position(), eye->forward(), nearest->transform()->position());
    // Rounded down: 12.9 becomes "12 m".
    const std::string metres = FormatInt(static_cast<int>(std::floor(nearest->distance))) + " m";
    const std::string name = Upper(nearest->gameObject()->name());
    std::string text;
    Vector2 at(0, 0), anchor(0.5f, 0.5f);
    if (threatSide == "left") {
        text = "<< " + name + " " + metres;
        // The anchor is a fraction of the parent, here the middle of its left edge, and the offset
        // moves the panel inwards. Offsets on the right and at the top are therefore negative.
        anchor = Vector2(0, 0.5f);
        at = Vector2(190, 0);
    } else if (threatSide == "right") {
        text = name + " " + metres + " >>";
        anchor = Vector2(1, 0.5f);
        at = Vector2(-190, 0);
    } else if (threatSide == "behind") {
        text = "BEHIND YOU: " + name + " " + metres;
        anchor = Vector2(0.5f, 0);
        at = Vector2(0, 150);
    } else {
        text = name + " " + metres + " AHEAD";
        anchor = Vector2(0.5f, 1);
        at = Vector2(0, -150);
    }
    SetText(threatText, text);
    if (threatPanel) {
        if (auto* rt = threatPanel->GetComponent<RectTransform>()) {
            // Equal anchors pin the panel to one point, so the offset moves it without stretching
            // it.
            rt->anchorMin = rt->anchorMax = anchor;
            rt->anchoredPosition = at;
        }
    }
    Show(threatPanel, true);
}

void HuntHud::KillView() {
    ActionCamera* cam = ActionCamera::Find();
    const bool viewing = cam && cam->viewing;
    // Acts only on the frame the kill view starts or ends; hidden_ remembers the state last
    // handled.
    if (viewing == hidden_) return;
    hidden_ = viewing;
    // Only what was up goes, and only that comes back: the opening or a dialog may hide the same.
    if (viewing) {
        hiddenObjects_.clear();
        for (const auto& o : hideDuringKillView)
            if (o && o->activeSelf()) {
                o->SetActive(false);
                hiddenObjects_.push_back(o);
            }
    } else {
        for (const auto& o : hiddenObjects_)
            if (o) o->SetActive(true);
        hiddenObjects_.clear();
    }
}

void HuntHud::Reflect(TypeBuilder<HuntHud>& t) {
    t.field("weapon", &HuntHud::weapon)
        .field("killText", &HuntHud::killText)
        .field("ammoText", &HuntHud::ammoText)
        .field("reloadPanel", &HuntHud::reloadPanel)
        .field("reloadBar", &HuntHud::reloadBar)
        .field("crosshair", &HuntHud::crosshair)
        .field("hitMarker", &HuntHud::hitMarker)
        .field("HitMarkerTime", &HuntHud::HitMarkerTime)
        .field("threatPanel", &HuntHud::threatPanel)
        .field("threatText", &HuntHud::threatText)
        .field("WarnWithin", &HuntHud::WarnWithin)
        .field("hideDuringKillView", &HuntHud::hideDuringKillView)
        .field("threatSide", &HuntHud::threatSide);
}
KX_REGISTER(HuntHud, kx::Behaviour)
