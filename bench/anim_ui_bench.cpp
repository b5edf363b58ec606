// Animation and UI costs: the game's clips sampled bone by bone, runners posed
// by their animator controller, a HUD hit-tested under a dragging pointer,
// the input step of a race's HUD while the pointer is held, colour markup
// parsing; each with the heap allocations a steady frame makes.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Asset.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/detail/UiSystem.h"

namespace {

std::string AssetsDir() { return std::string(CITYDASH_SOURCE_DIR) + "/assets"; }

// The caller reads the counter just before its timed loop and calls this right after it, so setup
// stays out of the figure. The difference is divided by the iterations: 600 allocations over 300
// frames report 2.
void CountAllocations(benchmark::State& state, long long before) {
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                          benchmark::Counter::kAvgIterations);
}

// Every clip of the game's controllers, each animated bone sampled at 60
// frames a second over the clip's length: the cost of one bone's pose.
void BM_SampleGameClips(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  std::vector<std::shared_ptr<cd::AnimatorController>> controllers = {
      cd::AssetCache::Load<cd::AnimatorController>("animators/Runner.yaml"),
      cd::AssetCache::Load<cd::AnimatorController>("animators/Prop.yaml")};
  long long samples = 0;
  for (auto _ : state) {
    for (const auto& c : controllers) {
      for (const cd::AnimationClip& clip : c->clips()) {
        for (double t = 0.0; t <= clip.length; t += 1.0 / 60.0) {
          for (const cd::BoneCurve& curve : clip.curves) {
            cd::BonePose pose = clip.Sample(curve.bone, t);
            benchmark::DoNotOptimize(pose);
            ++samples;
          }
        }
      }
    }
  }
  state.counters["per_bone"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SampleGameClips);

// N runners, each an animator with the runner controller over a mannequin,
// running (with the wading clip's splash events when asked).
void BM_RunnerAnimatorFrame(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::SceneLoader::Install();
  std::string yaml = "objects:\n";
  for (int i = 0; i < state.range(0); ++i) {
    // Each runner takes ids from its own block of ten, so they stay unique: runner 3 is 31 and its
    // mannequin 32.
    yaml += "  - {id: " + std::to_string(i * 10 + 1) + ", name: Runner" + std::to_string(i) +
            ", components: [{type: Animator, controller: animators/Runner.yaml}], children: [{id: " +
            std::to_string(i * 10 + 2) + ", prefab: prefabs/Mannequin.yaml}]}\n";
  }
  cd::SceneLoadResult result = cd::SceneLoader::LoadText(yaml, "bench.yaml", "Bench");
  if (!result.scene) {
    state.SkipWithError(result.errors.front().what());
    return;
  }
  // The loader moves the parsed scene out of the result, so it can hand it over only once, and the
  // result must outlive the load.
  engine.scenes().SetLoader([&](const std::string&, int) { return std::move(result.scene); });
  engine.scenes().SetBuildList({"Bench"});
  engine.scenes().LoadNow("Bench");
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
  // The second argument picks the splash case. The trigger is set after a second of frames, when
  // the animators are already running.
  if (state.range(1)) {
    for (auto* a : engine.scenes().active()->FindAll<cd::Animator>()) a->SetTrigger("RunWater");
  }
  // Another second lets the triggered change and its first-time costs pass before the count is
  // read.
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  CountAllocations(state, before);
}
// The pairs are the number of runners and whether to wade.
BENCHMARK(BM_RunnerAnimatorFrame)->Args({2, 0})->Args({20, 0})->Args({2, 1});

// A HUD of 40 buttons with labels, the pointer held and moving every frame
// (layout and hit test each frame).
void BM_HudUnderDraggingPointer(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::Scene& scene = engine.scenes().CreateEmpty("Hud");
  cd::GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<cd::Canvas>();
  for (int i = 0; i < 40; ++i) {
    cd::GameObject* b = scene.CreateObject("Button" + std::to_string(i));
    b->SetParent(canvas, false);
    auto* rt = b->AddComponent<cd::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    // Ten buttons to a row, 120 apart; the integer division gives the row. Button 23 is in column
    // 3 of row 2, at (420, 300).
    rt->anchoredPosition = {60.0f + 120.0f * static_cast<float>(i % 10), 60.0f + 120.0f * static_cast<float>(i / 10)};
    b->AddComponent<cd::Image>();
    b->AddComponent<cd::Button>();
    cd::GameObject* label = scene.CreateObject("Label");
    label->SetParent(b, false);
    label->AddComponent<cd::RectTransform>();
    label->AddComponent<cd::Text>()->setText("<color=#FFFFFF>12</color>MB");
  }
  cd::InputEvent press;
  press.kind = cd::InputEventKind::PointerDown;
  press.position = {640, 360};
  // No release is ever pushed, so the pointer stays down through the warm-up and the whole
  // measurement.
  cd::InputService::Push(press);
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
  cd::InputEvent move;
  move.kind = cd::InputEventKind::PointerMove;
  float x = 0;
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) {
    // Sweeps right in steps of 7 and wraps after passing 1200: 1197, 1204, then 0. The position
    // therefore differs in every frame.
    x = x > 1200 ? 0 : x + 7;
    move.position = {x, 300};
    cd::InputService::Push(move);
    engine.Frame(1.0f / 60.0f);
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_HudUnderDraggingPointer);

// Stand-ins for the level HUD's own components: one that only keeps a
// rectangle fitted (the safe area's), one that drags a floating widget.
class FitsRect : public cd::Component {
  CD_COMPONENT(FitsRect)
};
CD_REGISTER_COMPONENT(FitsRect)
void FitsRect::Describe(cd::TypeBuilder<FitsRect>&) {}

class DragsWidget : public cd::Component, public cd::IBeginDragHandler, public cd::IDragHandler {
  CD_COMPONENT(DragsWidget)
 public:
  void OnBeginDrag(const cd::PointerEventData&) override {}
  void OnDrag(const cd::PointerEventData&) override {}
};
CD_REGISTER_COMPONENT(DragsWidget)
void DragsWidget::Describe(cd::TypeBuilder<DragsWidget>&) {}

cd::GameObject* Rectangle(cd::Scene& scene, cd::GameObject* parent, const char* name, cd::Vector2 at,
                          cd::Vector2 size) {
  cd::GameObject* go = scene.CreateObject(name);
  go->SetParent(parent, false);
  auto* rt = go->AddComponent<cd::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
  return go;
}

cd::GameObject* SafeAreaUnder(cd::Scene& scene, cd::GameObject* canvas) {
  cd::GameObject* area = scene.CreateObject("SafeArea");
  area->SetParent(canvas, false);
  area->AddComponent<cd::RectTransform>()->SetAnchors({{0, 0}, {1, 1}});
  area->AddComponent<FitsRect>();
  return area;
}

void CaptionedButton(cd::Scene& scene, cd::GameObject* parent, cd::Vector2 at, cd::Vector2 size) {
  cd::GameObject* b = Rectangle(scene, parent, "Button", at, size);
  b->AddComponent<cd::Image>();
  b->AddComponent<cd::Button>();
  cd::GameObject* caption = Rectangle(scene, b, "Caption", size * 0.5f, size * 2.0f);
  caption->AddComponent<cd::Text>()->setText("Button");
}

// The level HUD's shape: a canvas of about 55 objects (a safe-area rectangle,
// a column of buttons, a settings panel of captioned buttons, labels, an
// inactive tap-to-play panel) and the debug widget's canvas of 15 (its drag
// handler on the canvas object), 70 laid out. The pointer is held as the
// autopilot holds it, so every input step hit-tests: over the open screen
// (arg 0, the race) or over a settings button (arg 1).
void BM_RaceHudHeldPointer(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(AssetsDir());
  cd::Scene& scene = engine.scenes().CreateEmpty("Hud");
  cd::GameObject* hud = scene.CreateObject("HUD");
  hud->AddComponent<cd::Canvas>();
  cd::GameObject* area = SafeAreaUnder(scene, hud);
  cd::GameObject* tap = Rectangle(scene, area, "TapToPlay", {640, 360}, {1280, 720});
  tap->AddComponent<cd::Image>();
  tap->AddComponent<cd::Button>();
  Rectangle(scene, tap, "Title", {640, 400}, {700, 90})->AddComponent<cd::Text>();
  tap->SetActive(false);
  for (int i = 0; i < 8; ++i) CaptionedButton(scene, area, {70, 680 - 60.0f * static_cast<float>(i)}, {110, 48});
  for (int i = 0; i < 5; ++i)
    Rectangle(scene, area, "Label", {640, 680 - 50.0f * static_cast<float>(i)}, {300, 50})->AddComponent<cd::Text>();
  cd::GameObject* settings = Rectangle(scene, area, "Settings", {1150, 508}, {240, 393});
  settings->AddComponent<cd::Image>();
  for (int i = 0; i < 14; ++i) {
    CaptionedButton(scene, settings,
                    {60.0f + 120.0f * static_cast<float>(i % 2), 360 - 25.0f * static_cast<float>(i / 2)}, {95, 36});
  }
  for (int i = 0; i < 3; ++i)
    Rectangle(scene, settings, "Readout", {120, 40.0f * static_cast<float>(i)}, {220, 34})->AddComponent<cd::Text>();

  cd::GameObject* widget = scene.CreateObject("DebugWidget");
  widget->AddComponent<cd::Canvas>()->sortingOrder = 10;
  widget->AddComponent<DragsWidget>();
  cd::GameObject* panel = Rectangle(scene, SafeAreaUnder(scene, widget), "Panel", {160, 137}, {280, 214});
  panel->AddComponent<cd::Image>();
  for (int i = 0; i < 8; ++i)
    Rectangle(scene, panel, "Readout", {140, 190 - 26.0f * static_cast<float>(i)}, {250, 26})->AddComponent<cd::Text>();
  CaptionedButton(scene, panel, {77, 29}, {118, 34});
  CaptionedButton(scene, panel, {203, 29}, {118, 34});

  cd::InputEvent press;
  press.kind = cd::InputEventKind::PointerDown;
  press.position = state.range(0) ? cd::Vector2{1110, 494} : cd::Vector2{640, 360};
  cd::InputService::Push(press);
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
  auto* ui = engine.FindSystem<cd::ui::UiSystem>();
  if (!ui || ui->Layout().size() != 70) {
    state.SkipWithError("the HUD is not laid out as meant");
    return;
  }
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) ui->PollInput();
  state.counters["over_ui"] = ui->pointerOverUI() ? 1 : 0;
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaceHudHeldPointer)->ArgName("over_button")->Arg(0)->Arg(1);

void BM_ColorMarkup(benchmark::State& state) {
  // Declared outside the loop so that storage it keeps can serve the next parse, as with a label
  // parsed again and again.
  cd::MarkedUpText out;
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) {
    cd::ParseColorMarkup("<color=#FFFFFF>1234</color>MB <color=yellow>FPS</color>", cd::Color::white(), out);
    // Makes the result count as used, so the compiler can't drop the parse.
    benchmark::DoNotOptimize(out.runs.data());
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(cd::bench::AllocationCount() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColorMarkup);

}  // namespace

BENCHMARK_MAIN();
