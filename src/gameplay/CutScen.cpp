// Opening camera sequence; play starts 25 s of scaled time after the level's first frame.
#include "gameplay/CutScen.h"

#include "platform/input/Input.h"

using namespace kx;

namespace {
void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

// The frame is noted before the sequence begins, because Update accepts a key press only on a
// later frame than this one.
void CutScen::Start() {
    playing = true;
    startFrame_ = World::Current().frameCount();
    opening_ = StartCoroutine(Opening());
}

void CutScen::Update() {
    // The frame it started on may carry the press that opened the level.
    if (playing && World::Current().frameCount() > startFrame_ && Input::anyKeyDown()) Skip();
}

// Can be called at any time: once the opening has ended, the playing check makes it do nothing.
void CutScen::Skip() {
    if (!playing) return;
    // Stopped first, or the coroutine would later switch Camera2 and Camera3 on over the running
    // hunt and call Finish a second time.
    StopCoroutine(opening_);
    // The skip may land in any of the three shots, so both early cameras go off here; Finish takes
    // care of Camera3.
    SetActive(Camera1, false);
    SetActive(Camera2, false);
    Finish();
}

// Common end of the full sequence and of a skip; clearing playing also stops Update from listening
// for keys.
void CutScen::Finish() {
    playing = false;
    SetActive(SkipHint, false);
    SetActive(Canvas1, true);
    SetActive(Player, true);
    SetActive(Camera4, true);
    SetActive(Spawner, true);
    SetActive(Camera3, false);
}

Co CutScen::Opening() {
    SetActive(Camera1, true);
    SetActive(Camera2, false);
    SetActive(Camera3, false);
    SetActive(Player, false);
    SetActive(Camera4, false);
    SetActive(Canvas1, false);
    SetActive(Spawner, false);
    SetActive(SkipHint, true);
    co_await wait_seconds(5);
    // The next camera comes on before the last one goes off, so the handover has no step without a
    // camera.
    SetActive(Camera2, true);
    SetActive(Camera1, false);
    co_await wait_seconds(5);
    SetActive(Camera3, true);
    SetActive(Camera2, false);
    co_await wait_seconds(15);
    Finish();
}

void CutScen::Reflect(TypeBuilder<CutScen>& t) {
    t.field("Camera1", &CutScen::Camera1)
        .field("Camera2", &CutScen::Camera2)
        .field("Camera3", &CutScen::Camera3)
        .field("Camera4", &CutScen::Camera4)
        .field("Player", &CutScen::Player)
        .field("Canvas1", &CutScen::Canvas1)
        .field("Spawner", &CutScen::Spawner)
        .field("SkipHint", &CutScen::SkipHint)
        .field("playing", &CutScen::playing)
        .method("Skip", &CutScen::Skip);
}
KX_REGISTER(CutScen, kx::Behaviour)
