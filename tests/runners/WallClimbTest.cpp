// Walls: a "Vertical" wall is climbed with the steering damped, the wall top
// is hopped over on a fixed timeline, and the runner comes back to its start
// speed; anything else in the way is just an obstacle.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Lifecycle.h"
#include "platform/core/SceneLoader.h"
#include "platform/timers/Timers.h"
#include "tests/runners/RunnerWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

using cd::test::kDt;
// A block across the lane: front face at z = 3.5, top at y = 2, long enough
// to run on after the hop.
constexpr Vector3 kWallCenter{0, 1, 23.5f};
constexpr Vector3 kWallSize{6, 2, 40};

struct Sample {
  float forvardSpeed;
  float sensitivity;
  bool climbing;
  bool kinematic;
  Vector3 position;
};

std::vector<Sample> Race(RunnerWorld& w, const Runner& r, int frames) {
  std::vector<Sample> out;
  for (int i = 0; i < frames; ++i) {
    w.Step();
    out.push_back({r.move->forvardSpeed, r.move->MouseSensivity(), runner_test::BoolField(*r.move, "_isClimbing"),
                   r.rb->isKinematic(), r.go->position()});
  }
  return out;
}

// Frames from `from` while forvardSpeed keeps its value there.
int RunLength(const std::vector<Sample>& s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && s[i].forvardSpeed == s[from].forvardSpeed) ++i;
  return static_cast<int>(i - from);
}

TEST(MoveHeroWall, ClimbsAVerticalWallDampsSteeringAndHopsOverTheTop) {
  RunnerWorld w(0.5f);
  w.AddBox("Wall", "Vertical", kWallCenter, kWallSize);
  Runner r = w.AddRunner("Hero", 0, 0, 3);
  w.Step();
  r.move->forvardSpeed = 9;  // a turbo before the wall: lost at the hop's end

  std::vector<Sample> s = Race(w, r, 60);
  // The HUD changes the sensitivity while the runner is on the wall.
  w.state->mouseSpeed = 0.8f;
  std::vector<Sample> rest = Race(w, r, 60 * 8);
  s.insert(s.end(), rest.begin(), rest.end());

  auto firstClimb = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.climbing; });
  ASSERT_NE(firstClimb, s.end()) << "the wall was never ahead";
  auto wallEnd = std::find_if(firstClimb, s.end(), [](const Sample& x) { return !x.climbing; });
  ASSERT_NE(wallEnd, s.end()) << "the runner never got over the wall";
  for (auto it = firstClimb; it != wallEnd; ++it) {
    ASSERT_FLOAT_EQ(it->sensitivity, 0.3f) << "frame " << (it - s.begin());
  }
  EXPECT_TRUE(std::any_of(firstClimb, wallEnd, [](const Sample& x) { return x.kinematic; }));
  EXPECT_GT(runner_test::RunnerWorld::Triggers("Hero", "Climbing"), 0);
  EXPECT_EQ(runner_test::RunnerWorld::Triggers("Hero", "ClimbingDown"), 1);
  EXPECT_GT(RunnerWorld::CountTrace(R"("ev":"bool","obj":"Hero","param":"Climbing","value":false)"), 0);

  // The first frame without a wall ahead: the HUD's sensitivity, and the
  // timeline 5 for 0.25 s, 0 for the 0.35 s hop, then the start speed.
  std::size_t end = wallEnd - s.begin();
  EXPECT_FLOAT_EQ(s[end].sensitivity, 0.8f);
  ASSERT_FLOAT_EQ(s[end].forvardSpeed, 5.0f);
  int atFive = RunLength(s, end);
  EXPECT_NEAR(atFive * kDt, 0.25f, 1.5f * kDt);
  std::size_t hop = end + atFive;
  ASSERT_LT(hop, s.size());
  ASSERT_FLOAT_EQ(s[hop].forvardSpeed, 0.0f);
  int hopping = RunLength(s, hop);
  EXPECT_NEAR(hopping * kDt, 0.35f, 1.5f * kDt);
  ASSERT_LT(hop + hopping, s.size());
  EXPECT_FLOAT_EQ(s[hop + hopping].forvardSpeed, 3.0f) << "the start speed, not the turbo";
  EXPECT_EQ(cd::Timers::updaterCount(), 0) << "the hop's updater was stopped";

  // On top of the block and running on.
  EXPECT_GT(s.back().position.z, kWallCenter.z - kWallSize.z / 2);
  EXPECT_NEAR(s.back().position.y, kWallSize.y + runner_test::kRestY, 0.15f);
  EXPECT_FALSE(s.back().kinematic);
}

TEST(MoveHeroWall, TheRunnerPrefabRunsOnOverTheWallTopBeforeItsHop) {
  // The prefab's own RayPoint decides whether the runner is still lifted once
  // the wall-ahead ray sees nothing: placed too low, gravity drops it back
  // into the wall ray every other frame and it hardly moves at 5.
  for (float height : {1.5f, 2.0f, 3.0f})
    for (float speed : {3.0f, 6.0f}) {
      SCOPED_TRACE(testing::Message() << "wall " << height << ", speed " << speed);
      RunnerWorld w(0.5f);
      w.AddBox("Wall", "Vertical", {0, height / 2, 13.5f}, {6, height, 20});
      GameObject* runner = cd::Instantiate(*cd::SceneLoader::Template("prefabs/Runner.yaml"),
                                           {0, runner_test::kRestY, 0}, cd::Quaternion::identity());
      auto* move = runner->GetComponent<MoveHero>();
      move->enemy = w.world.Create("Rival", {0, 0, -1000});
      move->objectLook = w.world.Create("Look");
      move->forvardSpeed = speed;

      std::vector<Sample> s;
      for (int i = 0; i < 60 * 5; ++i) {
        w.Step();
        s.push_back({move->forvardSpeed, move->MouseSensivity(), runner_test::BoolField(*move, "_isClimbing"), false,
                     runner->position()});
      }
      auto firstClimb = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.climbing; });
      auto wallEnd = std::find_if(firstClimb, s.end(), [](const Sample& x) { return !x.climbing; });
      ASSERT_NE(wallEnd, s.end()) << "never over the wall";
      std::size_t end = wallEnd - s.begin();
      ASSERT_FLOAT_EQ(s[end].forvardSpeed, 5.0f);
      std::size_t hop = end + RunLength(s, end);
      ASSERT_LT(hop, s.size());
      // 5 units/s for 0.25 s less the frame the speed waits for; the lift and
      // the edge take some of it, never most of it.
      EXPECT_GT(s[hop].position.z - s[end].position.z, 0.4f);
      EXPECT_EQ(RunnerWorld::Triggers("Runner", "ClimbingDown"), 1) << "one wall end, one hop";
      EXPECT_NEAR(s.back().position.y, height + runner_test::kRestY, 0.15f) << "running on the top";
    }
}

TEST(MoveHeroWall, AnObstacleNotTaggedVerticalIsNeitherClimbedNorAWall) {
  RunnerWorld w(0.5f);
  w.AddBox("Crate", "Untagged", kWallCenter, kWallSize);
  Runner r = w.AddRunner("Hero", 0, 0, 3);
  std::vector<Sample> s = Race(w, r, 180);
  for (const Sample& x : s) {
    ASSERT_FALSE(x.climbing);
    ASSERT_FALSE(x.kinematic);
    ASSERT_FLOAT_EQ(x.sensitivity, 0.5f);
    ASSERT_LT(x.position.y, 0.5f);
  }
  EXPECT_LT(s.back().position.z, kWallCenter.z - kWallSize.z / 2) << "held up in front of it";
  EXPECT_TRUE(r.move->isRun);
  EXPECT_EQ(RunnerWorld::Triggers("Hero", "Climbing"), 0);
}

}  // namespace
