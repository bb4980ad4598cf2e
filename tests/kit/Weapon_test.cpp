// The shooting kit: shots through the pointer, bullets tagged while they fly, per-step hits reported to
// the struck collider's hit handler, the shooter's own colliders ignored, impact marks and hit sounds,
// trigger discipline (one shot per press, fire rate, clip and reload), scope zoom and mouse look.
#include "creatures/CreatureWorld.h"
#include "math/Expect.h"
#include "platform/audio/Audio.h"
#include "platform/kit/Kit.h"
#include "platform/physics/Physics.h"
#include "platform/system/System.h"
#include "platform/ui/UI.h"

#include <functional>

using namespace kx;

namespace {
class RecordingHandler : public HitHandler {
public:
    int hits = 0;
    Vector3 point;
    Vector3 firedFrom;
    int damage = 0;
    void OnHit(const RaycastHit& hit, Bullet& bullet) override {
        ++hits;
        point = hit.point;
        firedFrom = bullet.firePoint;
        damage = bullet.Damage;
    }
};
}  // namespace
KX_REGISTER(RecordingHandler, kx::HitHandler)

class WeaponTest : public CreatureWorld {
protected:
    SceneObject* rig = nullptr;
    Camera* cam = nullptr;
    Weapon* gun = nullptr;
    void SetUp() override {
        CreatureWorld::SetUp();
        AudioSystem::ResetCounts();
        rig = Make("Player", {0, 1, 0});
        auto* cc = rig->AddComponent<CharacterController>();  // the shooter's own capsule
        cc->center = Vector3(0, 0, 0);
        SceneObject* view = Make("View", {0, 1, 0}, rig);
        view->SetTag("MainCamera");
        cam = view->AddComponent<Camera>();
        gun = view->AddComponent<Weapon>();
        gun->FireRate = 0.5f;
        Input::SetMousePosition(Vector3(640, 360, 0));
    }
    SceneObject* Target(Vector3 pos, Vector3 size = {1, 1, 1}) {
        SceneObject* t = Make("Target", pos);
        t->AddComponent<BoxCollider>()->size = size;
        return t;
    }
    static int Bullets() { return int(SceneObject::FindGameObjectsWithTag("Bullet").size()); }
    void Press() {
        Input::SetMouseButton(0, true);
        Frames(1);
        Input::SetMouseButton(0, false);
    }
};

TEST_F(WeaponTest, ShotThroughThePointerStrikesTheHandlerOfTheCollider) {
    SceneObject* t = Target({0, 1, 20.5f});
    auto* rec = t->AddComponent<RecordingHandler>();
    Frames(1);
    Press();
    EXPECT_EQ(Bullets(), 1);  // tagged while it flies
    EXPECT_EQ(gun->shotsFired, 1);
    for (int i = 0; i < 10 && rec->hits == 0; ++i) Frames(1);
    ASSERT_EQ(rec->hits, 1);
    EXPECT_TRUE(kx::test::Near(rec->point, Vector3(0, 1, 20), 1e-2f));
    EXPECT_TRUE(kx::test::Near(rec->firedFrom, Vector3(0, 1, 0), 1e-3f));
    EXPECT_EQ(rec->damage, 50);
    Frames(1);
    EXPECT_EQ(Bullets(), 0);  // gone at the end of the striking frame
    Frames(10);
    EXPECT_EQ(rec->hits, 1);
}

TEST_F(WeaponTest, PointerOffCentreAimsThroughThatPixel) {
    SceneObject* left = Target({-10, 1, 20}, {2, 20, 1});
    SceneObject* ahead = Target({0, 1, 20}, {2, 20, 1});
    auto* recLeft = left->AddComponent<RecordingHandler>();
    auto* recAhead = ahead->AddComponent<RecordingHandler>();
    Frames(1);
    Vector3 screen = cam->WorldToScreenPoint(Vector3(-10, 1, 19.5f));
    Input::SetMousePosition(Vector3(screen.x, screen.y, 0));
    Press();
    Frames(10);
    EXPECT_EQ(recLeft->hits, 1);
    EXPECT_EQ(recAhead->hits, 0);
}

TEST_F(WeaponTest, DefaultHitProcessingPlaysTheSoundAndLeavesCappedMarksUnderFX) {
    SceneObject* t = Target({0, 1, 10});
    auto* h = t->AddComponent<HitHandler>();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "audio/thud";
    h->Sounds = {clip};
    h->MaxMarks = 2;
    gun->FireRate = 0;
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        Press();
        Frames(5);
    }
    EXPECT_EQ(AudioSystem::OneShots("audio/thud"), 3);
    Transform* fx = t->transform().Find("FX");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->childCount(), 2);
    Vector3 p = fx->GetChild(0)->position();
    EXPECT_NEAR(p.z, 9.5f, 1e-2f);
    // Marks face out of the struck surface (toward the shooter).
    EXPECT_TRUE(kx::test::Near(fx->GetChild(0)->forward(), Vector3(0, 0, -1), 1e-3f));
}

TEST_F(WeaponTest, OnePressOneShotFireRateAndFire1Axis) {
    Frames(1);
    Input::SetMouseButton(0, true);
    Frames(30);  // held: still one shot
    EXPECT_EQ(gun->shotsFired, 1);
    Input::SetMouseButton(0, false);
    Frames(1);
    Press();  // 0.64 s after the first: ready again
    EXPECT_EQ(gun->shotsFired, 2);
    Press();  // too soon
    EXPECT_EQ(gun->shotsFired, 2);
    Frames(30);
    Input::SetAxis("Fire1", 1);
    Frames(1);
    EXPECT_EQ(gun->shotsFired, 3);
}

TEST_F(WeaponTest, APressOnAButtonDoesNotFire) {
    SceneObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* button = Make("Pause", {0, 0, 0}, canvas);
    button->AddComponent<RectTransform>()->sizeDelta = Vector2(200, 200);  // over the screen's centre
    button->AddComponent<Button>();
    Frames(1);
    Press();
    EXPECT_EQ(gun->shotsFired, 0);
    Input::SetMousePosition(Vector3(100, 100, 0));  // beside the button
    Press();
    EXPECT_EQ(gun->shotsFired, 1);
}

TEST_F(WeaponTest, FireOperationShootsThroughTheCrosshairWhereverThePointerIs) {
    SceneObject* ahead = Target({0, 1, 20});
    auto* rec = ahead->AddComponent<RecordingHandler>();
    Frames(1);
    Input::SetMousePosition(Vector3(1200, 100, 0));  // on a fire button in the corner
    EXPECT_TRUE(gun->TryFire());
    Frames(10);
    EXPECT_EQ(rec->hits, 1);
}

TEST_F(WeaponTest, ClipEmptiesThenReloads) {
    gun->ClipSize = 2;
    gun->Ammo = 2;
    gun->FireRate = 0;
    gun->ReloadTime = 1;
    Frames(1);
    Press();
    Press();
    EXPECT_EQ(gun->Ammo, 0);
    EXPECT_TRUE(gun->reloading);
    Press();
    EXPECT_EQ(gun->shotsFired, 2);
    Frames(50);
    EXPECT_FALSE(gun->reloading);
    EXPECT_EQ(gun->Ammo, 2);
    Press();
    EXPECT_EQ(gun->shotsFired, 3);
}

TEST_F(WeaponTest, ScopeZoomNarrowsTheFieldOfViewAndBack) {
    Frames(1);
    Input::SetMouseButton(1, true);
    Frames(1);
    Input::SetMouseButton(1, false);
    EXPECT_TRUE(gun->zoomed);
    Frames(60);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 15);
    gun->Zoom(false);
    Frames(60);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
}

TEST_F(WeaponTest, MouseLookTurnsTheRigAndFiresAlongTheView) {
    gun->MouseLook = true;
    gun->LookRoot = &rig->transform();
    Frames(1);
    Input::SetAxis("Mouse X", 45);  // 90 degrees at sensitivity 2
    Frames(1);
    EXPECT_NEAR(rig->transform().eulerAngles().y, 90, 0.01f);
    SceneObject* t = Target({20.5f, 1, 0});
    auto* rec = t->AddComponent<RecordingHandler>();
    Press();
    Frames(10);
    EXPECT_EQ(rec->hits, 1);
}

TEST_F(WeaponTest, UnhitBulletExpiresAndPushesBodiesWithoutHandler) {
    Frames(1);
    Press();
    EXPECT_EQ(Bullets(), 1);
    Frames(200);  // its 3 s of life (or its range) run out
    EXPECT_EQ(Bullets(), 0);
    SceneObject* crate = Target({0, 1, 10});
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->useGravity = false;
    Frames(40);
    Press();
    Frames(5);
    EXPECT_GT(rb->velocity().z, 0.1f);
}

TEST_F(WeaponTest, TriggerZonesAreStruckOtherTriggersLetTheShotThrough) {
    SceneObject* volume = Target({0, 1, 8}, {6, 6, 1});
    volume->GetComponent<BoxCollider>()->isTrigger = true;  // a level's trigger volume
    SceneObject* zone = Target({0, 1, 16});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* rec = zone->AddComponent<RecordingHandler>();
    Frames(1);
    Press();
    Frames(10);
    ASSERT_EQ(rec->hits, 1);
    EXPECT_NEAR(rec->point.z, 15.5f, 1e-2f);
}

TEST_F(WeaponTest, TheShootersOwnCollidersAreNeverStruck) {
    // A hit handler on the rig itself: a shot from inside must pass it by.
    auto* own = rig->AddComponent<RecordingHandler>();
    SceneObject* t = Target({0, 1, 15});
    auto* rec = t->AddComponent<RecordingHandler>();
    Frames(1);
    Press();
    Frames(10);
    EXPECT_EQ(own->hits, 0);
    EXPECT_EQ(rec->hits, 1);
}

TEST_F(WeaponTest, ScopeStepsByPressAndWheelThenOut) {
    gun->ZoomFOV = 15;
    gun->ZoomSteps = {1, 2, 4};
    struct Step {
        const char* input;
        bool zoomed;
        float fov;
    } steps[] = {
        {"press", true, 15}, {"press", true, 7.5f}, {"wheel+", true, 3.75f}, {"wheel+", true, 3.75f},  // last step holds
        {"wheel-", true, 7.5f}, {"wheel-", true, 15}, {"wheel-", false, 60}, {"wheel+", true, 15},
        {"press", true, 7.5f}, {"press", true, 3.75f}, {"press", false, 60},  // past the last, out
    };
    for (const Step& s : steps) {
        std::string in = s.input;
        if (in == "press") Input::SetMouseButton(1, true);
        else Input::SetAxis("Mouse ScrollWheel", in == "wheel+" ? 0.1f : -0.1f);
        Frames(1);
        Input::SetMouseButton(1, false);
        Frames(1);
        EXPECT_EQ(gun->zoomed, s.zoomed) << in;
        EXPECT_FLOAT_EQ(gun->zoomed ? gun->zoomFov() : gun->NormalFOV, s.fov) << in;
    }
    // A scope without steps has ZoomFOV alone: a second press leaves it.
    gun->ZoomSteps.clear();
    gun->ToggleZoom();
    EXPECT_FLOAT_EQ(gun->zoomFov(), 15);
    gun->ToggleZoom();
    EXPECT_FALSE(gun->zoomed);
}

TEST_F(WeaponTest, ScopedViewShowsTheOverlayHidesTheRifleAndPushesTheNearPlane) {
    SceneObject* overlay = Make("Scope");
    SceneObject* model = Make("Model", {0, 0, 0}, gun->gameObject());
    gun->ScopeOverlay = overlay;
    gun->HideWhileScoped = {Ref<SceneObject>(model)};
    gun->ScopeNearClip = 3;
    cam->nearClipPlane = 0.3f;
    Frames(1);
    EXPECT_FALSE(overlay->activeSelf());  // hidden from the start
    gun->ToggleZoom();
    Frames(1);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_FALSE(model->activeSelf());
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 3);
    gun->Zoom(false);
    Frames(1);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_TRUE(model->activeSelf());
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);
}

TEST_F(WeaponTest, PointerIsCapturedOnlyWhileNothingIsUp) {
    gun->MouseLook = true;
    gun->LookRoot = &rig->transform();
    SceneObject* dialog = Make("Dialog");
    dialog->SetActive(false);
    gun->FreePointerWhile = {Ref<SceneObject>(dialog)};
    Cursor::SetVisible(true);
    Frames(1);
    EXPECT_TRUE(gun->pointerCaptured);
    EXPECT_FALSE(Cursor::visible());
    // The first motion after the capture is the pointer's jump into relative mode: ignored.
    Frames(1);
    auto yaw = [&] { return rig->transform().eulerAngles().y; };
    Input::SetAxis("Mouse X", 10);
    Frames(1);
    EXPECT_NEAR(Mathf::DeltaAngle(0, yaw()), 20, 1e-3);  // 10 units x 2 degrees

    struct Case {
        const char* what;
        std::function<void()> up, down;
    } cases[] = {
        {"a dialog", [&] { dialog->SetActive(true); }, [&] { dialog->SetActive(false); }},
        {"time stopped", [] { Time::SetTimeScale(0); }, [] { Time::SetTimeScale(1); }},
    };
    for (const Case& c : cases) {
        c.up();
        Frames(1);
        EXPECT_FALSE(gun->pointerCaptured) << c.what;
        EXPECT_TRUE(Cursor::visible()) << c.what;
        const float before = yaw();
        Input::SetAxis("Mouse X", 10);
        Frames(1);
        EXPECT_NEAR(Mathf::DeltaAngle(before, yaw()), 0, 1e-3) << c.what;  // the view holds still
        Input::SetMouseButton(0, true);
        Frames(1);
        Input::SetMouseButton(0, false);
        EXPECT_EQ(gun->shotsFired, 0) << c.what;  // and the rifle does not fire
        // The motion of the frame the pointer is taken again (its jump back) does not turn the view;
        // the next does.
        c.down();
        Input::SetAxis("Mouse X", 10);
        Frames(1);
        EXPECT_TRUE(gun->pointerCaptured) << c.what;
        EXPECT_NEAR(Mathf::DeltaAngle(before, yaw()), 0, 1e-3) << c.what;
        Input::SetAxis("Mouse X", 10);
        Frames(1);
        EXPECT_NEAR(Mathf::DeltaAngle(before, yaw()), 20, 1e-3) << c.what;
        rig->transform().SetEulerAngles(Vector3(0, 20, 0));
    }
    // Put away, the rifle hands the pointer back.
    gun->SetEnabled(false);
    EXPECT_TRUE(Cursor::visible());
}

TEST_F(WeaponTest, InvertedLookPitchesTheOtherWay) {
    gun->MouseLook = true;
    Frames(2);
    Input::SetAxis("Mouse Y", 5);
    Frames(1);
    const float up = gun->transform()->localEulerAngles().x;
    EXPECT_NEAR(up, 350, 1e-2);  // mouse forward looks up 10 degrees
    gun->InvertY = true;
    Input::SetAxis("Mouse Y", 5);
    Frames(1);
    EXPECT_NEAR(gun->transform()->localEulerAngles().x, 0, 1e-2);  // and now back down
}

TEST_F(WeaponTest, ScopedAimSwaysAndAHeldBreathSteadiesItForAWhile) {
    gun->SwayAmount = 1;
    gun->SwaySpeed = 0.5f;
    gun->SteadyTime = 1;
    gun->SteadyRecovery = 1;
    auto aim = [&] { return gun->transform()->forward(); };
    Frames(1);
    const Vector3 rest = aim();
    Frames(30);
    EXPECT_LT(Vector3::Angle(rest, aim()), 1e-3f);  // not scoped: no sway
    gun->ToggleZoom();
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        widest = std::max(widest, Vector3::Angle(rest, aim()));
    }
    EXPECT_GT(widest, 0.5f);
    EXPECT_LT(widest, 1.5f);
    // Held: the aim all but stops for SteadyTime, the breath runs out, then it shakes.
    Input::SetKey("LeftShift", true);
    Frames(2);
    EXPECT_TRUE(gun->steadying);
    Vector3 held = aim();
    Frames(20);
    EXPECT_LT(Vector3::Angle(held, aim()), 0.15f);
    Frames(40);
    EXPECT_FALSE(gun->steadying);
    EXPECT_FLOAT_EQ(gun->breath, 0);
    // Let go, the breath comes back; out of the scope, the aim is where the player put it.
    Input::SetKey("LeftShift", false);
    Frames(60);
    EXPECT_FLOAT_EQ(gun->breath, 1);
    gun->Zoom(false);
    Frames(1);
    EXPECT_LT(Vector3::Angle(rest, aim()), 1e-3f);
}

TEST_F(WeaponTest, EachShotKicksFlashesAndSettles) {
    SceneObject* flash = Make("Flash", {0, 0, 0}, gun->gameObject());
    SceneObject* model = Make("Model", {0.2f, -0.2f, 0.4f}, gun->gameObject());
    gun->MuzzleFlash = flash;
    gun->FlashTime = 0.05f;
    gun->RecoilKick = 3;
    gun->RecoilRecovery = 0.3f;
    gun->Model = &model->transform();
    gun->RecoilBack = 0.1f;
    Frames(1);
    EXPECT_FALSE(flash->activeSelf());
    const Vector3 rest = gun->transform()->forward();
    ASSERT_TRUE(gun->TryFire());
    EXPECT_TRUE(flash->activeSelf());
    Frames(1);
    // Kicked up (the view's forward rises) and the rifle slid back.
    EXPECT_GT(gun->transform()->forward().y, rest.y + 0.03f);
    EXPECT_LT(model->transform().localPosition().z, 0.35f);
    Frames(3);
    EXPECT_FALSE(flash->activeSelf());
    Frames(30);
    EXPECT_LT(Vector3::Angle(rest, gun->transform()->forward()), 0.05f);
    EXPECT_NEAR(model->transform().localPosition().z, 0.4f, 1e-3f);
}

TEST_F(WeaponTest, HitsAreCountedMissesRaiseDustAndAFarSoundComesLate) {
    // A zone at 20 m and a wall beside it at 200 m.
    SceneObject* zone = Target({0, 1, 20.5f});
    zone->AddComponent<RecordingHandler>();
    Target({-200, 1, 0}, {2, 20, 20});
    auto tmpl = std::make_shared<Template>();
    tmpl->root = {{"name", "Dust"}};
    gun->MissEffect = tmpl;
    gun->MissSound = std::make_shared<AudioClip>();
    gun->MissSound->name = "audio/miss";
    Frames(1);
    ASSERT_TRUE(gun->TryFire());
    for (int i = 0; i < 10 && gun->hits == 0; ++i) Frames(1);
    EXPECT_EQ(gun->hits, 1);
    EXPECT_NEAR(gun->lastHitDistance, 20, 0.1f);
    EXPECT_GE(gun->lastHitTime, 0);
    // Miss: turn to the wall and fire.
    rig->transform().SetEulerAngles(Vector3(0, -90, 0));
    Frames(30);
    ASSERT_TRUE(gun->TryFire());
    for (int i = 0; i < 40 && !SceneObject::Find("/Dust"); ++i) Frames(1);
    ASSERT_NE(SceneObject::Find("/Dust"), nullptr);
    EXPECT_EQ(gun->hits, 1);
    EXPECT_LT(SceneObject::Find("/Dust")->transform().position().x, -198);
    // 199 m away: heard about 0.58 s after it landed.
    EXPECT_EQ(AudioSystem::OneShots("audio/miss"), 0);
    Frames(26);
    EXPECT_EQ(AudioSystem::OneShots("audio/miss"), 0);
    Frames(6);
    EXPECT_EQ(AudioSystem::OneShots("audio/miss"), 1);
}
