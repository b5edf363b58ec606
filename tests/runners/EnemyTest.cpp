// The scripted opponent: lane easing inside the lane triggers, the climb on a
// "Vertical" wall and the run off it, passing through the hero, and the props
// that vanish at the hero's touch.

#include <gtest/gtest.h>

#include "gamestate/GameAssets.h"
#include "platform/anim/Animator.h"
#include "platform/core/Trace.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "runners/EmptyObject.h"
#include "runners/Enemy.h"
#include "runners/EnemyLeft.h"
#include "runners/EnemyRight.h"
#include "tests/support/Boxes.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;

using cd::test::kDt;

int CountTrace(const std::string& text) {
  int n = 0;
  for (const std::string& line : cd::Trace::Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// The closing quote after the parameter keeps "Climbing" from also counting "ClimbingDown". The
// object name has to match the one AddOpponent gives.
int Triggers(const std::string& param) {
  return CountTrace("\"ev\":\"trigger\",\"obj\":\"Opponent\",\"param\":\"" + param + "\"");
}

// Flat ground, a hero standing aside as the registry's Player, and an
// opponent built as the prototype scene builds it.
class EnemyWorld {
 public:
  EnemyWorld() {
    cd::Trace::CaptureInMemory();
    registry = world.Create("Registry")->AddComponent<GameAssets>();
    AddBox("Ground", "Ground", {0, -0.5f, 40}, {20, 1, 120});
    // At x -5 the hero stands clear of the opponent's lanes at 0 and 1.25.
    hero = world.Create("Hero", {-5, 0.1f, 0});
    hero->setTag("Player");
    hero->AddComponent<cd::Rigidbody>()->setFreezeRotation(true);
    AddCapsule(hero);
    // The player has to be registered before the opponent's first frame, because the opponent's
    // Start fails when the player has no collider.
    registry->setPlayer(cd::Ref<GameObject>(hero));
  }

  GameObject* AddBox(const std::string& name, const std::string& tag, Vector3 center, Vector3 size,
                     bool trigger = false) {
    return cd::test::AddBox(world, name, tag, center, size, trigger);
  }

  static void AddCapsule(GameObject* go) {
    auto* capsule = go->AddComponent<cd::CapsuleCollider>();
    capsule->setRadius(0.4f);
    capsule->setHeight(2.0f);
    // Half the height up, so the capsule's lower end is at the object's origin and positions in
    // these tests are those of the feet. A start at y 0.1 is just above the ground, whose top is
    // at 0.
    capsule->setCenter({0, 1.0f, 0});
  }

  Enemy* AddOpponent(Vector3 at) {
    opponent = world.Create("Opponent", at);
    opponent->setTag("Enemy");
    body = opponent->AddComponent<cd::Rigidbody>();
    body->setFreezeRotation(true);
    AddCapsule(opponent);
    GameObject* ray = world.Create("EnemyRay");
    ray->SetParent(opponent, false);
    // Relative to the opponent, so the ray object sits 0.5 above the feet and 0.2 ahead wherever
    // the opponent starts.
    ray->setLocalPosition({0, 0.5f, 0.2f});
    auto* enemy = opponent->AddComponent<Enemy>();
    enemy->anima = cd::Ref<cd::Animator>(opponent->AddComponent<cd::Animator>());
    enemy->ray = cd::Ref<GameObject>(ray);
    return enemy;
  }

  void Step(int frames = 1) { world.Step(frames, kDt); }

  cd::test::TestWorld world;
  GameAssets* registry = nullptr;
  GameObject* hero = nullptr;
  // This and body stay null until AddOpponent, and a second call would point both at the newer
  // opponent.
  GameObject* opponent = nullptr;
  cd::Rigidbody* body = nullptr;
};

TEST(Enemy, EasesIntoTheLaneOfTheTriggerItIsInside) {
  struct Case {
    const char* trigger;
    float startX;
    float laneX;
  };
  // Each case starts in the other trigger's lane, so there is a gap of 1.25 to close either way.
  for (const Case& c : {Case{"EnemyLeft", 0.0f, 1.25f}, Case{"EnemyRight", 1.25f, 0.0f}}) {
    SCOPED_TRACE(c.trigger);
    EnemyWorld w;
    // Long enough that the opponent, at 10 units a second, is inside for a second.
    GameObject* lane = w.AddBox("Lane", "Untagged", {0.6f, 1, 6}, {4, 3, 12}, true);
    lane->AddComponent(c.trigger);
    Enemy* enemy = w.AddOpponent({c.startX, 0.1f, 0});
    w.Step(3);
    ASSERT_TRUE(std::string(c.trigger) == "EnemyLeft" ? enemy->turnLeftEnemy : enemy->turnRightEnemy);

    // Each frame closes 10 x 1/60 of the remaining gap.
    float before = w.opponent->localPosition().x - c.laneX;
    w.Step();
    float after = w.opponent->localPosition().x - c.laneX;
    EXPECT_NEAR(after, before * (1.0f - 10.0f * kDt), 1e-4f);

    w.Step(40);
    // Each frame leaves 5/6 of the gap, so after the 41 frames since the first measurement even a
    // full 1.25 is down to about 0.0007, inside the tolerance.
    EXPECT_NEAR(w.opponent->localPosition().x, c.laneX, 1e-3f);
    // By now 44 frames, about 7.3 units, have passed; these bring it to 89 frames and about 14.8
    // units, beyond the trigger's end at z 12.
    w.Step(45);  // out of the far end of the trigger
    EXPECT_FALSE(enemy->turnLeftEnemy || enemy->turnRightEnemy);
  }
}

TEST(Enemy, WithBothLaneFlagsSetTheLeftEasingRunsFirst) {
  EnemyWorld w;
  Enemy* enemy = w.AddOpponent({0.5f, 0.1f, 0});
  w.Step();
  enemy->turnLeftEnemy = enemy->turnRightEnemy = true;
  float x = w.opponent->localPosition().x;
  w.Step();
  const float f = 10.0f * kDt;
  // With x at 0.5, left first gives 0.625 and then 0.521; right first would give 0.417 and then
  // 0.556. The gap between the results is far above the tolerance, so the order shows.
  float left = x + (1.25f - x) * f;
  EXPECT_NEAR(w.opponent->localPosition().x, left - left * f, 1e-5f);
}

TEST(Enemy, LaneTriggersOnlyTakeEnemyTaggedOpponentsAndIgnoreOtherColliders) {
  EnemyWorld w;
  w.AddBox("Lane", "Untagged", {0, 1, 6}, {4, 3, 12}, true)->AddComponent<EnemyLeft>();
  Enemy* enemy = w.AddOpponent({0, 0.1f, 0});
  w.opponent->setTag("Untagged");
  // An "Enemy"-tagged body without the component is ignored, not a failure.
  GameObject* stray = w.world.Create("Stray", {0, 0.5f, 4});
  stray->setTag("Enemy");
  stray->AddComponent<cd::Rigidbody>()->setUseGravity(false);
  stray->AddComponent<cd::SphereCollider>();
  w.Step(20);
  EXPECT_FALSE(enemy->turnLeftEnemy);
  EXPECT_NEAR(w.opponent->localPosition().x, 0.0f, 1e-4f);

  // Leaving, the flag is cleared for any collider carrying an opponent.
  enemy->turnLeftEnemy = true;
  // With the first 20 frames this makes 80, about 13.3 units, past the lane's end at z 12. The
  // flag eases x towards 1.25 meanwhile, which is still within the box's half width of 2, so the
  // opponent leaves by the far end.
  w.Step(60);
  EXPECT_FALSE(enemy->turnLeftEnemy);
  // A failure in a component's callback ends up in the log and the run goes on, so the log has to
  // be searched for it.
  for (const std::string& line : w.world.logs()) EXPECT_EQ(line.find("Exception"), std::string::npos) << line;
}

TEST(Enemy, ClimbsAWallAtUpSpeedStandingStillThenRunsOnAtTen) {
  EnemyWorld w;
  // The wall's face is at z 2.7 and its top at y 1.4, higher than the ray object at the opponent's
  // feet plus 0.5.
  w.AddBox("Wall", "Vertical", {0, 0.7f, 3}, {4, 1.4f, 0.6f});
  Enemy* enemy = w.AddOpponent({0, 0.1f, 0});
  w.Step();
  EXPECT_EQ(Triggers("ClimbingDown"), 1) << "the very first frame without a wall";
  EXPECT_FLOAT_EQ(enemy->enemySpeed, 10.0f);

  // Run up to the wall at 10 units a second.
  float z0 = w.opponent->position().z;
  w.Step();
  EXPECT_NEAR(w.opponent->position().z - z0, 10.0f * kDt, 1e-4f);
  // The frame limit turns a wall that is never found into a failed assertion instead of an endless
  // loop.
  int frames = 0;
  while (!enemy->isWall() && frames++ < 60) w.Step();
  ASSERT_TRUE(enemy->isWall());
  EXPECT_FALSE(enemy->isRun());
  EXPECT_FLOAT_EQ(enemy->enemySpeed, 0.0f);
  EXPECT_TRUE(w.body->isKinematic());
  EXPECT_EQ(Triggers("Climbing"), 2) << "set twice in the frame the wall was found";

  // On the wall: straight up at 1.2 units a second, no forward motion.
  Vector3 start = w.opponent->position();
  w.Step(10);
  Vector3 now = w.opponent->position();
  // Ten frames at 1.2 units a second are 0.2 units of height.
  EXPECT_NEAR(now.y - start.y, 1.2f * 10 * kDt, 1e-4f);
  EXPECT_NEAR(now.z, start.z, 1e-5f);

  // Over the top the ray is free again: running at 10, one "ClimbingDown".
  frames = 0;
  while (enemy->isWall() && frames++ < 120) w.Step();
  ASSERT_FALSE(enemy->isWall());
  EXPECT_TRUE(enemy->isRun());
  EXPECT_FLOAT_EQ(enemy->enemySpeed, 10.0f);
  EXPECT_FALSE(w.body->isKinematic());
  EXPECT_EQ(Triggers("ClimbingDown"), 2);
  // "ClimpingDown" and "ClimbingDown" are two different parameters one letter apart. The first is
  // set again in each running frame, the second once when the wall ends, so neither spelling can
  // be changed to match the other.
  int climbingDownEveryFrame = Triggers("ClimpingDown");
  w.Step(3);
  EXPECT_EQ(Triggers("ClimpingDown"), climbingDownEveryFrame + 3);
  EXPECT_EQ(Triggers("ClimbingDown"), 2);
}

TEST(Enemy, RunsThroughTheHeroWithoutAContact) {
  EnemyWorld w;
  w.hero->setPosition({0, 0.1f, 3});
  w.AddOpponent({0, 0.1f, 0});
  // Sixty frames at 10 units a second are 10 units, so an opponent held up by the hero at z 3
  // would miss the limit of 8 below.
  w.Step(60);
  EXPECT_GT(w.opponent->position().z, 8.0f) << "the opponent ran on through the hero";
  EXPECT_NEAR(w.hero->position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(w.hero->position().z, 3.0f, 1e-3f) << "the hero was not pushed";
}

TEST(Enemy, WithoutAPlayerColliderTheStartFailsAndTheRunStillGoesOn) {
  EnemyWorld w;
  // Replaces the hero as player before the opponent exists, so its Start meets an object with no
  // collider.
  w.registry->setPlayer(cd::Ref<GameObject>(w.world.Create("Bare")));
  w.AddOpponent({0, 0.1f, 0});
  w.Step(10);
  EXPECT_TRUE(w.world.LogContains("Opponent/Enemy.Start"));
  EXPECT_GT(w.opponent->position().z, 1.0f);
}

TEST(EmptyObject, VanishesWhenTheHeroTouchesItAndOnlyThen) {
  for (const char* tag : {"Player", "Enemy"}) {
    SCOPED_TRACE(tag);
    // A new world for each tag, since the prop of the Player round is gone afterwards.
    cd::test::TestWorld world;
    GameObject* prop = world.Create("Prop", {0, 0.5f, 0});
    prop->AddComponent<cd::BoxCollider>();
    prop->AddComponent<EmptyObject>();
    GameObject* ball = world.Create("Ball", {0, 1.6f, 0});
    ball->setTag(tag);
    ball->AddComponent<cd::Rigidbody>();
    ball->AddComponent<cd::SphereCollider>();
    // The reference turns false once the prop is destroyed, whereas the plain pointer could not be
    // used to ask.
    cd::Ref<GameObject> still(prop);
    world.Step(60, kDt);
    EXPECT_EQ(static_cast<bool>(still), std::string(tag) != "Player");
  }
}

}  // namespace
