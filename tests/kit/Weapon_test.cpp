// The shooting kit: shots through the pointer, bullets tagged while they fly, per-step hits reported to
// the struck collider's hit handler, the shooter's own colliders ignored, impact marks and hit sounds,
// trigger discipline (one shot per press, fire rate, clip and reload), scope zoom and mouse look.
#include "creatures/CreatureWorld.h"
#include "math/Expect.h"
#include "platform/audio/Audio.h"
#include "platform/kit/Kit.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UI.h"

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
