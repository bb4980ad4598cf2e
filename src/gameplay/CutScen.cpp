// Opening camera sequence; play starts 25 s of scaled time after the level's first frame.
#include "gameplay/CutScen.h"

using namespace kx;

namespace {
void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void CutScen::Start() {
    StartCoroutine(Opening());
}

Co CutScen::Opening() {
    SetActive(Camera1, true);
    SetActive(Camera2, false);
    SetActive(Camera3, false);
    SetActive(Player, false);
    SetActive(Camera4, false);
    SetActive(Canvas1, false);
    SetActive(Spawner, false);
    co_await wait_seconds(5);
    SetActive(Camera2, true);
    SetActive(Camera1, false);
    co_await wait_seconds(5);
    SetActive(Camera3, true);
    SetActive(Camera2, false);
    co_await wait_seconds(15);
    SetActive(Canvas1, true);
    SetActive(Player, true);
    SetActive(Camera4, true);
    SetActive(Spawner, true);
    SetActive(Camera3, false);
}

void CutScen::Reflect(TypeBuilder<CutScen>& t) {
    t.field("Camera1", &CutScen::Camera1)
        .field("Camera2", &CutScen::Camera2)
        .field("Camera3", &CutScen::Camera3)
        .field("Camera4", &CutScen::Camera4)
        .field("Player", &CutScen::Player)
        .field("Canvas1", &CutScen::Canvas1)
        .field("Spawner", &CutScen::Spawner);
}
KX_REGISTER(CutScen, kx::Behaviour)
