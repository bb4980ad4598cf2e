// Hit_Body: the health component found under the zone's root, damage truncated toward zero, the push
// and distance handed on with the zone code; a zone without health still sounds and marks.
#include "creatures/Hit_Body.h"

#include "creatures/CreatureWorld.h"
#include "creatures/DamageManager.h"
#include "math/Expect.h"
#include "platform/audio/Audio.h"

using namespace kx;

// Calls Hit_Body::OnHit directly with a hand-made hit and a launched bullet, so no flight or ray
// cast decides the outcome. MakeBullet() supplies the damage, force and start point, and HitAt()
// the struck point and collider. A frame has to run before OnHit, because the zone looks up its
// health component on its first frame.
class HitBodyTest : public CreatureWorld {
protected:
    Bullet* MakeBullet(int damage, Vector3 from, Vector3 dir) {
        SceneObject* b = Make("Bullet");
        Bullet* bullet = b->AddComponent<Bullet>();
        bullet->Damage = damage;
        bullet->HitForce = 100;
        bullet->Launch(from, dir);
        return bullet;
    }
    static RaycastHit HitAt(Vector3 p, Collider* c) {
        RaycastHit h;
        h.point = p;
        h.normal = Vector3(0, 0, -1);
        // Left at zero so that a distance seen in a test cannot have come from the hit record.
        h.distance = 0;
        h.collider = c;
        h.transform = c ? c->transform() : nullptr;
        return h;
    }
};

TEST_F(HitBodyTest, TruncatedDamagePushDistanceAndZoneCode) {
    SceneObject* deer = Make("Deer", {0, 0, 30});
    auto* dm = deer->AddComponent<DamageManager>();
    SceneObject* body = Make("Body", {0, 1, 30}, deer);
    SceneObject* neck = Make("Neck", {0, 1.5f, 30}, body);
    auto* col = neck->AddComponent<BoxCollider>();
    auto* zone = neck->AddComponent<Hit_Body>();
    zone->DamageMult = 1.5f;
    zone->Suffix = 3;
    Frames(1);
    EXPECT_EQ(zone->damageManage.get(), dm);  // looked up from the root on the first frame
    Bullet* b = MakeBullet(3, {0, 1.5f, 5}, {0, 0, 1});
    zone->OnHit(HitAt({0, 1.5f, 29.5f}, col), *b);
    // Health starts at 100, and the fraction of the 4.5 is dropped, not rounded: 100 - 4 = 96.
    EXPECT_EQ(dm->hp, 96);  // 1.5 x 3 = 4.5 deals 4
    EXPECT_EQ(dm->deadsuffix, 3);
    // Measured from the bullet's start to the struck point: 29.5 - 5 = 24.5.
    EXPECT_FLOAT_EQ(dm->distancedamage, 24.5f);
    // The push is the flight direction scaled by HitForce, here 100 along z.
    EXPECT_TRUE(kx::test::Near(dm->hitvelocity, Vector3(0, 0, 100), 1e-3f));
    EXPECT_EQ(dm->hitobject.get(), neck);
    EXPECT_NE(neck->transform().Find("FX"), nullptr);  // the kit's impact mark
}

TEST_F(HitBodyTest, ZoneWithoutHealthStillSoundsAndMarks) {
    AudioSystem::ResetCounts();
    SceneObject* rock = Make("Rock", {0, 0, 10});
    auto* col = rock->AddComponent<BoxCollider>();
    auto* zone = rock->AddComponent<Hit_Body>();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "audio/ricochet";
    zone->Sounds = {clip};
    Frames(1);
    // Neither the rock nor a parent has health, so the lookup leaves the reference empty and OnHit
    // must cope with that.
    EXPECT_FALSE(zone->damageManage);
    Bullet* b = MakeBullet(50, {0, 0, 0}, {0, 0, 1});
    zone->OnHit(HitAt({0, 0, 9.5f}, col), *b);
    EXPECT_EQ(AudioSystem::OneShots("audio/ricochet"), 1);
    EXPECT_NE(rock->transform().Find("FX"), nullptr);
}

TEST_F(HitBodyTest, ExplicitHealthComponentIsKept) {
    SceneObject* other = Make("Other");
    auto* elsewhere = other->AddComponent<DamageManager>();
    SceneObject* deer = Make("Deer");
    // This is the component the lookup from the root would find, so keeping the other one shows
    // that a preset reference is not overwritten.
    deer->AddComponent<DamageManager>();
    SceneObject* head = Make("Head", {0, 0, 0}, deer);
    auto* zone = head->AddComponent<Hit_Body>();
    zone->damageManage = elsewhere;
    Frames(1);
    EXPECT_EQ(zone->damageManage.get(), elsewhere);
}
