// The windowed client's own cost per frame in each level, in play, on the
// machine's GL (llvmpipe under Xvfb, LP_NUM_THREADS=2, as `make bench-client`
// runs it) at 1280x720. Each level is opened, its objectives closed by a
// pushed tap on OK (level 0's story slides first by a tap on Continue), and then played for kFrames frames with a thumb
// holding the stick forward (pushed finger events) while the whole house is drawn.
//
// Reported per level: the client's own work per frame (gathering the scene,
// the audio, the HUD, submitting the draws; not the game's step, not the
// swap) as p50/p99/max; the game's step the same way, for the ratio; frames
// per second over the whole frame (events, step, drawing, swap); the heap
// allocations per frame of the client's own work (must be 0) and of the GL
// driver's (Mesa's, reported, not ours to fix).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_support.h"
#include "client/desktop/client_app.h"
#include "platform/game_object.h"
#include "platform/rect_transform.h"
#include "runtime/world.h"

namespace {

constexpr int kFrames = 300;

void push_finger(Uint32 type, SDL_FingerID id, platform::Vec2 at, platform::Vec2 screen) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = at.x / screen.x;
  e.tfinger.y = 1.0f - at.y / screen.y;
  SDL_PushEvent(&e);
}

bool shown(runtime::World& world, const char* path) {
  const platform::GameObject* o = world.find(path);
  return o != nullptr && o->active_in_hierarchy();
}

void BM_ClientFrameInPlay(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  client::ClientOptions options;
  options.content_dir = HAUNTED_CONTENT_DIR;
  options.level = level;
  options.fixed_frame_time = 0.02;
  options.max_fps = 0;
  options.initial_preferences = {{"UnlockedLevel", level}};
  std::unique_ptr<client::ClientApp> app;
  try {
    app = std::make_unique<client::ClientApp>(options);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  runtime::World& world = app->world();
  const platform::Vec2 screen = world.pointers().screen_size();
  const auto tap = [&](const platform::ScreenRect& at) {
    push_finger(SDL_FINGERDOWN, 1, at.center(), screen);
    app->frame();
    push_finger(SDL_FINGERUP, 1, at.center(), screen);
  };
  // Level 0 opens on the story slides; their Continue leads to the objectives.
  for (int i = 0; i < 10 && !shown(world, "HUD/StorySlides"); ++i) app->frame();
  if (shown(world, "HUD/StorySlides"))
    if (const auto next = platform::screen_rect(*world.find("HUD/StorySlides/Continue"), screen)) tap(*next);
  for (int i = 0; i < 1500 && !shown(world, "HUD/ObjectivesPanel/OK"); ++i) app->frame();
  const auto ok = platform::screen_rect(*world.find("HUD/ObjectivesPanel/OK"), screen);
  if (!ok || !shown(world, "HUD/ObjectivesPanel/OK")) {
    state.SkipWithError("the objectives' OK never came up");
    return;
  }
  tap(*ok);
  for (int i = 0; i < 100 && !shown(world, "HUD/Controls"); ++i) app->frame();
  const auto stick = platform::screen_rect(*world.find("HUD/Controls/Joystick"), screen);
  if (!stick) {
    state.SkipWithError("no stick");
    return;
  }
  push_finger(SDL_FINGERDOWN, 2, stick->center(), screen);
  app->frame();
  push_finger(SDL_FINGERMOTION, 2, stick->center() + platform::Vec2(0, 120), screen);
  for (int i = 0; i < 30; ++i) app->frame();  // settle: first sounds made, lists grown

  client::FrontEnd& front = app->front_end();
  front.set_allocation_counter(&bench::allocation_count);
  bench::Samples client_ns(kFrames * 4), game_ns(kFrames * 4);
  std::uint64_t own = 0, drawing = 0, frames = 0;
  double wall_s = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      app->frame();
      client_ns.add(front.last_times().client_ms * 1e6);
      game_ns.add(front.last_times().game_ms * 1e6);
      own += front.own_allocations();
      drawing += front.drawing_allocations();
      ++frames;
    }
    wall_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  front.set_allocation_counter(nullptr);
  client_ns.report(state, "client ");
  game_ns.report(state, "game ");
  state.counters["fps"] = static_cast<double>(frames) / wall_s;
  state.counters["client allocations/frame"] = static_cast<double>(own) / static_cast<double>(frames);
  state.counters["GL driver allocations/frame"] = static_cast<double>(drawing) / static_cast<double>(frames);
  state.counters["draw calls"] = front.last_times().draw_calls;
  state.counters["shapes"] = static_cast<double>(front.snapshot().meshes.size());
}
BENCHMARK(BM_ClientFrameInPlay)->DenseRange(0, 9)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
