// Turbo pads: the speed they give and take back, the countdown on the shared
// turbo label, and who is reset when.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Text.h"
#include "tests/runners/RunnerWorld.h"
#include "track/Accelerate.h"

namespace {

using cd::GameObject;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

constexpr float kHeroSpeed = 10.0f;

// A race world whose registry knows the hero and a HUD turbo menu; the label
// under it starts switched off, as in the levels.
struct TurboWorld {
  // The hero is registered as the player because the pads take their base speed from it. Only the
  // label's Text component is switched off, not its object.
  TurboWorld() {
    hero = w.AddRunner("Hero", -1, 0, kHeroSpeed);
    w.registry->setPlayer(hero.go);
    GameObject* menu = w.world.Create("TurboMenu");
    GameObject* labelObject = w.world.Create("TurboLabel");
    labelObject->SetParent(menu, false);
    label = labelObject->AddComponent<cd::Text>();
    label->setEnabled(false);
    w.registry->setTurboMenu(menu);
  }
  // Untagged on purpose: the pad answers whatever enters.
  Accelerate* AddPad(const char* name, Vector3 at) {
    GameObject* box = w.AddBox(name, "Untagged", at, {6, 3, 1}, /*trigger=*/true);
    return box->AddComponent<Accelerate>();
  }
  cd::Collider* HeroCollider() const { return hero.go->GetComponent<cd::Collider>(); }

  RunnerWorld w;
  Runner hero;
  cd::Text* label = nullptr;
};

TEST(Accelerate, TriplesTheSpeedForOneSecondWhileTheLabelCountsDown) {
  TurboWorld t;
  t.AddPad("Pad", {0, 1, 3});
  std::vector<std::string> shown;
  float turboSeconds = 0;
  bool sawTriple = false;
  // The hero starts at 10, so the loop must see 30 before a return to 10 may end it; 180 frames, 3
  // s, cap the wait if no turbo comes.
  for (int frame = 0; frame < 180 && !(sawTriple && t.hero.move->forvardSpeed == kHeroSpeed); ++frame) {
    t.w.Step();
    if (t.hero.move->forvardSpeed == 3 * kHeroSpeed) {
      sawTriple = true;
      turboSeconds += 1.0f / 60;
    }
    if (t.label->enabled() && (shown.empty() || shown.back() != t.label->text())) shown.push_back(t.label->text());
  }
  ASSERT_TRUE(sawTriple);
  EXPECT_NEAR(turboSeconds, 1.0f, 0.05f);
  // The count starts at 3 and loses about 1 in the turbo second: 3 to 2.5 rounds to 3, lower
  // values down to 2 round to 2, and the label goes off before a 1 is due.
  EXPECT_EQ(shown, (std::vector<std::string>{"TURBO 3", "TURBO 2"}));
  EXPECT_FALSE(t.label->enabled());
  EXPECT_EQ(t.w.world.CountLog("Accelerate"), 1);
  EXPECT_EQ(t.w.world.CountLog("End of Accelerating"), 1);
  EXPECT_TRUE(t.w.world.LogContains("Finished Coroutine at timestamp : "));

  // The pad goes on counting from 1 for the rest of the scene, below zero too.
  t.w.world.StepSeconds(2.0f);
  EXPECT_EQ(t.label->text(), "TURBO -1");
  EXPECT_FALSE(t.label->enabled());
}

// The pads stand out of the hero's reach: about 1 s at 30 plus 0.5 s at 10 is 35 units, short of
// the first pad's front at z = 39.5, so the direct calls are the only entries.
TEST(Accelerate, TheFirstTurboToEndEndsItForAll) {
  TurboWorld t;
  Accelerate* first = t.AddPad("First", {0, 1, 40});
  Accelerate* second = t.AddPad("Second", {0, 1, 60});
  t.w.Step(2);  // both pads have started
  first->OnTriggerEnter(t.HeroCollider());
  t.w.world.StepSeconds(0.5f);
  second->OnTriggerEnter(t.HeroCollider());
  EXPECT_FLOAT_EQ(t.hero.move->forvardSpeed, 3 * kHeroSpeed);

  // 0.5 s and 0.52 s come to 30 and 32 frames, about 1.03 s after the first entry but only 0.53 s
  // after the second, whose own end is logged in the next half second.
  t.w.world.StepSeconds(0.52f);
  EXPECT_FLOAT_EQ(t.hero.move->forvardSpeed, kHeroSpeed) << "1 s after the first entry";
  EXPECT_FALSE(t.label->enabled());
  EXPECT_EQ(t.w.world.CountLog("End of Accelerating"), 1);
  t.w.world.StepSeconds(0.5f);
  EXPECT_EQ(t.w.world.CountLog("End of Accelerating"), 2);
}

TEST(Accelerate, AnOpponentKeepsTheRaisedSpeedWhileTheHeroIsReset) {
  TurboWorld t;
  Runner rival = t.w.AddRunner("Rival", 1, 30, 7, /*isEnemy=*/true);
  Accelerate* pad = t.AddPad("Pad", {0, 1, 60});
  t.w.Step(2);
  pad->OnTriggerEnter(rival.go->GetComponent<cd::Collider>());
  EXPECT_FLOAT_EQ(rival.move->forvardSpeed, 3 * kHeroSpeed) << "three times the hero's start, not its own";
  // 4 is neither the start speed nor the turbo speed, so finding 10 later proves that the pad's
  // end resets the registered hero, though only the rival entered.
  t.hero.move->forvardSpeed = 4;  // something else slowed the hero meanwhile
  t.w.world.StepSeconds(1.5f);
  EXPECT_FLOAT_EQ(t.hero.move->forvardSpeed, kHeroSpeed);
  EXPECT_FLOAT_EQ(rival.move->forvardSpeed, 3 * kHeroSpeed);
}

TEST(Accelerate, AColliderWithoutARunnerIsOnlyLogged) {
  TurboWorld t;
  Accelerate* pad = t.AddPad("Pad", {0, 1, 60});
  // No runner here has this speed, so reading 10 at the end shows that the pad set the field
  // itself, without a turbo.
  pad->accelerateSpeed = 99;
  GameObject* crate = t.w.AddBox("Crate", "Player", {0, 1, 80}, {1, 1, 1});
  t.w.Step(2);
  pad->OnTriggerEnter(crate->GetComponent<cd::Collider>());
  t.w.world.StepSeconds(1.5f);
  EXPECT_EQ(t.w.world.CountLog("Accelerate"), 1);
  EXPECT_EQ(t.w.world.CountLog("End of Accelerating"), 0);
  EXPECT_FLOAT_EQ(pad->accelerateSpeed, kHeroSpeed);
  EXPECT_FLOAT_EQ(pad->timeLeft, 3.0f) << "no countdown without a turbo";
  EXPECT_EQ(t.label->text(), "");
  EXPECT_FLOAT_EQ(t.hero.move->forvardSpeed, kHeroSpeed);
}

TEST(Accelerate, TheLabelRoundsHalvesAwayFromZero) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Halves move away from zero, so 2.5 gives 3 and -0.5 gives -1; -0.4 must print 0 without a
  // minus sign, and 1e30, far beyond an int, is capped at 1000000000.
  const Case cases[] = {{3.0f, "TURBO 3"},   {2.5f, "TURBO 3"},     {2.49f, "TURBO 2"},
                        {0.4f, "TURBO 0"},   {-0.4f, "TURBO 0"},    {-0.5f, "TURBO -1"},
                        {-1.6f, "TURBO -2"}, {-12.5f, "TURBO -13"}, {1e30f, "TURBO 1000000000"}};
  for (const Case& c : cases) EXPECT_EQ(Accelerate::TurboText(c.seconds), c.text) << c.seconds;
}

}  // namespace
