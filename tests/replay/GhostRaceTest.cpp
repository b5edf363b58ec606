// The ghost in a real race of level 1: a run is recorded as the recorder does
// (the hero's place, turn, state and clip time every frame from the tap), and
// the same race run again with that track as the best run. The ghost follows
// the track frame by frame, wears the hero's pose, and changes nothing: the
// second race's trace is the first one's, line for line.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamestate/GameAssets.h"
#include "gamestate/GhostSetting.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/Trace.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "replay/GhostSystem.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::Quaternion;
using cd::Vector3;
using cd::replay::GhostSample;
using cd::replay::GhostSystem;
using cd::replay::GhostTrack;

// A tap to play, then a drag to the right and back: the hero turns, climbs
// and runs into whatever the level holds for it.
constexpr const char* kInput =
    "frame 30 down 640 360\nframe 31 up 640 360\n"
    "frame 80 down 640 360\nframe 100 move 760 360\nframe 160 move 560 360\nframe 200 up 560 360\n";
constexpr int kRaceFrames = 900;

struct BonePlace {
  Vector3 position;
  Quaternion rotation;
};

// What the hero looked like in one race frame.
struct HeroFrame {
  std::vector<BonePlace> bones;  // the controller's bones, in its order
  bool fading = false;           // the animator was blending two states
};

struct RecordedRace {
  GhostTrack track;
  std::vector<HeroFrame> hero;
  std::vector<std::string> trace;
};

class Race {
 public:
  Race(const cd::test::TempAssets& dir, GhostSystem::TrackSource source)
      : world_("Empty", cd::test::TestWorld::AssetsDir()) {
    cd::Settings::SetFolder(dir.dir() + "/data");
    cd::Trace::CaptureInMemory();
    if (source) world_.engine().System<GhostSystem>().SetSource(std::move(source));
    std::vector<std::string> errors;
    cd::InputService::AddSource(cd::ScriptedInput::Parse(kInput, "race.txt", errors));
    world_.engine().scenes().LoadBuildList();
    world_.engine().scenes().LoadNow("Boot");
  }

  cd::test::TestWorld& world() { return world_; }
  GameAssets& registry() { return *GameAssets::Instance; }
  GameObject& hero() { return *registry().Player(); }
  bool tapped() { return GameAssets::Instance && !registry().TapToPlay()->activeSelf(); }
  const GhostSystem* ghosts() { return world_.engine().FindSystem<GhostSystem>(); }

  /// Steps to the end of the tap's frame.
  void StepToTheTap() {
    for (int i = 0; i < 200 && !tapped(); ++i) world_.Step();
    ASSERT_TRUE(tapped()) << "the race never started";
  }

 private:
  cd::test::TestWorld world_;
};

std::vector<BonePlace> Bones(const GameObject& root, const cd::AnimatorController& c) {
  std::vector<BonePlace> out;
  for (const std::string& name : c.bones()) {
    GameObject* bone = root.FindDescendant(name);
    out.push_back(bone ? BonePlace{bone->localPosition(), bone->localRotation()} : BonePlace{});
  }
  return out;
}

// Recorded once: the race without a ghost system at all.
const RecordedRace& Recording() {
  static const RecordedRace recorded = [] {
    RecordedRace r;
    cd::test::TempAssets dir;
    Race race(dir, {});
    race.StepToTheTap();
    cd::Animator& animator = *race.registry().CharacterAnimator();
    auto sample = [&] {
      int state = -1;
      for (std::size_t i = 0; i < r.track.states.size(); ++i) {
        if (r.track.states[i] == animator.currentState()) state = static_cast<int>(i);
      }
      if (state < 0) {
        r.track.states.push_back(animator.currentState());
        state = static_cast<int>(r.track.states.size()) - 1;
      }
      r.track.samples.push_back({race.hero().position(), race.hero().rotation(), state, animator.normalizedTime()});
      r.hero.push_back({Bones(race.hero(), *animator.controller), animator.IsInTransition()});
    };
    sample();
    for (int i = 0; i < kRaceFrames; ++i) {
      race.world().Step();
      sample();
    }
    r.trace = cd::Trace::Lines();
    return r;
  }();
  return recorded;
}

// Recorded here, not in the source: the recording runs an engine of its own,
// which must not start inside another engine's scene load.
GhostSystem::TrackSource BestRun(int* asked = nullptr) {
  return [asked, &track = Recording().track](int level, std::string&) -> std::optional<GhostTrack> {
    if (asked) ++*asked;
    EXPECT_EQ(level, 1);
    return track;
  };
}

TEST(GhostRace, TheGhostRunsTheRecordedRaceFrameByFrameInTheHerosPoseAndChangesNothing) {
  const RecordedRace& recorded = Recording();
  ASSERT_GT(recorded.track.states.size(), 2u) << "a race that only runs says little about poses";
  cd::test::TempAssets dir;
  Race race(dir, BestRun());
  race.StepToTheTap();
  const cd::AnimatorController& controller = *race.registry().CharacterAnimator()->controller;
  const cd::replay::GhostModel* ghost = race.ghosts()->ghost();
  ASSERT_NE(ghost, nullptr);
  ghost->root()->ForEachInSubtree([](GameObject* go) {
    for (const auto& c : go->components()) EXPECT_NE(dynamic_cast<cd::MeshRenderer*>(c.get()), nullptr) << go->name();
  });
  int posesCompared = 0;
  for (int i = 0; i <= kRaceFrames; ++i) {
    if (i > 0) race.world().Step();
    SCOPED_TRACE("race frame " + std::to_string(i));
    const GhostSample& s = recorded.track.samples[static_cast<std::size_t>(i)];
    ASSERT_LT(Vector3::Distance(ghost->root()->position(), s.position), 1e-4f);
    ASSERT_LT(Quaternion::Angle(ghost->root()->rotation(), s.rotation), 0.1f);
    const HeroFrame& hero = recorded.hero[static_cast<std::size_t>(i)];
    if (hero.fading) continue;  // the track keeps the state, not the blend
    std::vector<BonePlace> bones = Bones(*ghost->root(), controller);
    for (std::size_t b = 0; b < bones.size(); ++b) {
      ASSERT_LT(Vector3::Distance(bones[b].position, hero.bones[b].position), 1e-3f) << controller.bones()[b];
      ASSERT_LT(Quaternion::Angle(bones[b].rotation, hero.bones[b].rotation), 0.5f) << controller.bones()[b];
    }
    ++posesCompared;
  }
  EXPECT_GT(posesCompared, kRaceFrames / 2);
  EXPECT_EQ(cd::Trace::Lines(), recorded.trace);
}

TEST(GhostRace, TheSwitchDecidesFrameByFrameAndTheTrackIsReadOnlyOnceItIsWanted) {
  const RecordedRace& recorded = Recording();
  cd::test::TempAssets dir;
  int asked = 0;
  Race race(dir, BestRun(&asked));
  GhostSetting::SetEnabled(false);  // before the level's scene arrives
  race.StepToTheTap();
  race.world().Step(100);
  EXPECT_EQ(race.ghosts()->ghost(), nullptr);
  EXPECT_EQ(race.world().scene().FindActiveByName("Ghost"), nullptr);
  EXPECT_EQ(asked, 0) << "a ghost switched off needs no best run";

  // Switched on mid-race, it appears where the best run was at this time.
  GhostSetting::SetEnabled(true);
  race.world().Step();
  const cd::replay::GhostModel* ghost = race.ghosts()->ghost();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(asked, 1);
  const std::size_t now = 101;
  EXPECT_LT(Vector3::Distance(ghost->root()->position(), recorded.track.samples[now].position), 1e-4f);
  std::vector<cd::MeshRenderer*> parts = ghost->root()->GetComponentsInChildren<cd::MeshRenderer>();
  auto shown = [&] {
    int n = 0;
    for (cd::MeshRenderer* r : parts) n += r->visible ? 1 : 0;
    return n;
  };
  EXPECT_GT(shown(), 10);

  // Off again: hidden, not switched off (activations would reach the trace).
  const std::size_t traceLines = cd::Trace::Lines().size();
  GhostSetting::SetEnabled(false);
  race.world().Step();
  EXPECT_EQ(shown(), 0);
  EXPECT_TRUE(ghost->root()->activeInHierarchy());
  GhostSetting::SetEnabled(true);
  race.world().Step();
  EXPECT_GT(shown(), 10);
  EXPECT_EQ(cd::Trace::Lines().size(), traceLines);
  EXPECT_EQ(asked, 1);
}

TEST(GhostRace, TheSettingsPanelsGhostButtonSwitchesItAndTheChoiceIsKept) {
  cd::test::TempAssets dir;
  Race race(dir, BestRun());
  race.StepToTheTap();
  race.world().scene().FindActiveByName("SettingsButton")->GetComponent<cd::Button>()->Click();
  race.world().Step();
  GameObject* button = race.world().scene().FindActiveByName("GhostSwitch");
  ASSERT_NE(button, nullptr);
  cd::Text* caption = button->GetComponentInChildren<cd::Text>();
  EXPECT_EQ(caption->text(), "ghost on");
  ASSERT_NE(race.ghosts()->ghost(), nullptr);

  button->GetComponent<cd::Button>()->Click();
  race.world().Step();
  EXPECT_EQ(caption->text(), "ghost off");
  EXPECT_FALSE(race.ghosts()->ghost()->visible());
  ASSERT_TRUE(cd::Settings::Save());
  cd::Settings::SetFolder(dir.dir() + "/data");  // forgets what is in memory: read back from the file
  EXPECT_FALSE(GhostSetting::Enabled());

  button->GetComponent<cd::Button>()->Click();
  race.world().Step();
  EXPECT_EQ(caption->text(), "ghost on");
  EXPECT_TRUE(race.ghosts()->ghost()->visible());
}

TEST(GhostRace, ABestRunThatCannotBeUsedIsReportedOnceAndTheRaceGoesOnWithoutAGhost) {
  struct Case {
    const char* what;
    std::optional<GhostTrack> track;
    std::string reason;
    std::string warning;  // "" for none
  };
  const Case cases[] = {
      {"no best run yet", std::nullopt, "", ""},
      {"a broken file", std::nullopt, "best-level1.cdreplay:3: field 'dt': not a number",
       "no ghost: best-level1.cdreplay:3: field 'dt': not a number"},
      {"a run without frames", GhostTrack{}, "", "no ghost: the best run of level 1 has no frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cd::test::TempAssets dir;
    Race race(dir, [&c](int, std::string& reason) {
      reason = c.reason;
      return c.track;
    });
    race.StepToTheTap();
    race.world().Step(60);
    EXPECT_EQ(race.ghosts()->ghost(), nullptr);
    int warnings = 0;
    for (const std::string& line : race.world().logs()) warnings += line.rfind("no ghost", 0) == 0 ? 1 : 0;
    EXPECT_EQ(warnings, c.warning.empty() ? 0 : 1);
    if (!c.warning.empty()) {
      EXPECT_EQ(race.world().CountLog(c.warning), 1);
    }
  }
}

}  // namespace
