// Water: the wading speed, the speed given back on the way out, and the
// splashes each footstep takes from the scene's pool.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/ParticleSystem.h"
#include "tests/runners/RunnerWorld.h"
#include "track/ObjectPooler.h"
#include "track/Water.h"
#include "track/WaterRun_FX.h"

namespace {

using cd::GameObject;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

// Covers the water from both sides: the speed it imposes on runners passing through, and the
// splash effects their steps take from the pooler. The speed test samples two runners frame by
// frame inside the pond. The pooler tests check building, hand-out order and scene data, and the
// footstep tests then place splashes through that pooler, first by direct calls and finally from a
// running animation clip. Pools are built when the pooler starts, so a step has to come before an
// effect can be taken.
constexpr float kHeroStart = 10.0f;

TEST(Water, EveryRunnerWadesAtTheResistAndLeavesWithTheHerosStartSpeed) {
  RunnerWorld w;
  Runner hero = w.AddRunner("Hero", -1, 0, kHeroStart);
  Runner rival = w.AddRunner("Rival", 1, 0, 7, /*isEnemy=*/true);
  // Named before the first step, so that the speed the water keeps for both runners is the hero's
  // 10 and not the rival's 7.
  w.registry->setPlayer(hero.go);
  // Centre 6 and depth 4 put the water from z 4 to z 8, and its width of 6 covers both lanes, x -1
  // and x 1.
  GameObject* pool = w.AddBox("Pond", "Water", {0, 1, 6}, {6, 3, 4}, /*trigger=*/true);
  auto* water = pool->AddComponent<Water>();
  // Tagged like a runner but without one, for the calls made by hand at the end.
  GameObject* crate = w.AddBox("Crate", "Player", {0, 1, 30}, {1, 1, 1});

  struct Seen {
    bool waded = false;
    bool other = false;  // a speed that is neither the wading nor the start speed while inside
  };
  Seen seen[2];
  const Runner* runners[] = {&hero, &rival};
  // Four seconds. The slower rival needs about 0.6 to reach the water and 1.3 to cross its 4 units
  // at speed 3, so both are well out by then.
  for (int frame = 0; frame < 240; ++frame) {
    w.Step();
    for (int i = 0; i < 2; ++i) {
      float z = runners[i]->go->position().z;
      bool inside = z > 4.6f && z < 7.4f;  // well inside, past the frame that applies the entry
      if (!inside) continue;
      float s = runners[i]->move->forvardSpeed;
      seen[i].waded |= s == 3.0f;
      // One frame at any speed but exactly 3 is enough to set this, so a speed that eased in or
      // flickered would be caught.
      seen[i].other |= s != 3.0f;
    }
  }
  EXPECT_FLOAT_EQ(water->waterSpeed, kHeroStart);
  for (int i = 0; i < 2; ++i) {
    const char* name = runners[i]->go->name().c_str();
    SCOPED_TRACE(name);
    EXPECT_TRUE(seen[i].waded);
    EXPECT_FALSE(seen[i].other);
    EXPECT_GT(runners[i]->go->position().z, 8.0f);
    EXPECT_FLOAT_EQ(runners[i]->move->forvardSpeed, kHeroStart) << "the hero's start speed, also for the opponent";
    // The hero's jump logic answers the water's tag with a "Run" of its own.
    if (runners[i]->move->isEnemy) {
      EXPECT_EQ(RunnerWorld::Triggers(name, "Run"), 1);
    } else {
      EXPECT_GE(RunnerWorld::Triggers(name, "Run"), 1);
    }
  }
  // A collider without a runner changes nothing, in or out.
  water->OnTriggerEnter(crate->GetComponent<cd::Collider>());
  water->OnTriggerExit(crate->GetComponent<cd::Collider>());
  EXPECT_FLOAT_EQ(hero.move->forvardSpeed, kHeroStart);
}

// A pooler with one "WaterSplash" pool of `size` copies of a small burst.
struct SplashWorld {
  explicit SplashWorld(int size) {
    GameObject* splash = world.Create("Splash");
    auto* ps = splash->AddComponent<cd::ParticleSystem>();
    // With no autoplay, no looping and no steady emission, particles come only from the burst, so
    // a count of 5 means exactly one burst since the last clear.
    ps->playOnAwake = false;
    ps->looping = false;
    ps->burstCount = 5;
    ps->emissionRate = 0;
    ps->lifetime = 2;
    splash->SetActive(false);
    pooler = world.Create("Pooler")->AddComponent<ObjectPooler>();
    // Has to be filled in before the first step, because the pooler reads the list once, in its
    // Start.
    pooler->pools.push_back({"WaterSplash", cd::Ref<GameObject>(splash), size});
  }
  cd::test::TestWorld world;
  ObjectPooler* pooler = nullptr;
};

// A scene text whose pooler makes `size` splashes of the game's own template.
std::string PoolerYaml(int size) {
  // The text ends on the pool's closing brace without a line break, so a caller that appends more
  // objects must begin with one.
  return R"(objects:
  - id: 1
    name: Pooler
    components:
      - type: ObjectPooler
        pools:
          - {tag: WaterSplash, prefab: {prefab: prefabs/WaterSplash.yaml}, size: )" +
         std::to_string(size) + "}";
}

TEST(ObjectPooler, MakesEveryInstanceAtStartAndHandsThemOutRoundRobin) {
  SplashWorld s(3);
  EXPECT_EQ(s.pooler->SpawnFromPool("WaterSplash"), nullptr) << "not started yet";
  s.world.Step();
  ASSERT_EQ(s.pooler->PoolSize("WaterSplash"), 3);
  int copies = 0;
  for (GameObject* go : s.world.scene().roots())
    copies += go->name() == "Splash" && go->GetComponent<cd::ParticleSystem>() ? 1 : 0;
  EXPECT_EQ(copies, 4) << "the template and its three copies";

  cd::ParticleSystem* handed[4];
  // The first instance comes round again after three steps, far inside its 2-second lifetime, so
  // its old particles are still alive and only a clear keeps the final count at 5.
  for (cd::ParticleSystem*& p : handed) {
    p = s.pooler->SpawnFromPool("WaterSplash");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_TRUE(p->isPlaying());
    s.world.Step();
  }
  EXPECT_NE(handed[0], handed[1]);
  EXPECT_NE(handed[1], handed[2]);
  EXPECT_NE(handed[0], handed[2]);
  EXPECT_EQ(handed[3], handed[0]) << "the fourth step reuses the first instance";
  // Still playing when handed out again: restarted with a fresh burst only.
  EXPECT_EQ(handed[0]->particleCount(), 5);
}

TEST(ObjectPooler, AnUnknownTagOrAnEmptyPoolHandsOutNothing) {
  // Size 0 still registers the tag, so the two calls reach nullptr by different ways: a pool
  // without instances, and a tag that is not there.
  SplashWorld s(0);
  s.world.Step();
  EXPECT_EQ(s.pooler->SpawnFromPool("WaterSplash"), nullptr);
  EXPECT_EQ(s.pooler->SpawnFromPool("Sparks"), nullptr);
}

TEST(ObjectPooler, PoolsAreReadFromSceneDataAndBadKeysNamed) {
  cd::test::TestWorld world("Test", cd::test::TestWorld::AssetsDir());
  world.LoadYaml(PoolerYaml(2));
  world.Step();
  ASSERT_TRUE(ObjectPooler::Instance);
  EXPECT_EQ(ObjectPooler::Instance->PoolSize("WaterSplash"), 2);

  auto bad = cd::SceneLoader::LoadText(R"(objects:
  - id: 1
    name: Pooler
    components:
      - type: ObjectPooler
        pools:
          - {tag: WaterSplash, count: 2}
)",
                                       "bad.yaml", "Bad");
  ASSERT_EQ(bad.errors.size(), 1u);
  // The pool entry is the seventh line of the text and "count" begins at its 32nd column, so the
  // message points at the key itself and not at the record.
  EXPECT_NE(std::string(bad.errors[0].what()).find("bad.yaml:7:32:"), std::string::npos) << bad.errors[0].what();
  EXPECT_NE(std::string(bad.errors[0].what()).find("unknown key 'count'"), std::string::npos) << bad.errors[0].what();
}

// A model root at height 0.1 with its feet lifted and apart.
struct Wader {
  explicit Wader(cd::test::TestWorld& world) {
    root = world.Create("Model", {2, 0.1f, 5});
    left = world.Create("LeftFoot");
    left->SetParent(root, false);
    // With the root at (2, 0.1, 5) this foot is at (1.8, 0.45, 5.3) in the world and the right one
    // at (2.2, 0.15, 4.9). Neither is at height 0.1, so a splash placed at the foot's own height
    // would be noticed.
    left->setLocalPosition({-0.2f, 0.35f, 0.3f});
    right = world.Create("RightFoot");
    right->SetParent(root, false);
    right->setLocalPosition({0.2f, 0.05f, -0.1f});
    fx = root->AddComponent<WaterRun_FX>();
    fx->_leftFoot = left;
    fx->_rightFoot = right;
  }
  GameObject* root;
  GameObject* left;
  GameObject* right;
  WaterRun_FX* fx;
};

TEST(WaterRun_FX, EachStepSplashesUnderItsFootOnTheModelsHeight) {
  // Two instances for two steps, so the next two hand-outs return the same effects in the same
  // order.
  SplashWorld s(2);
  Wader wader(s.world);
  s.world.Step();
  wader.fx->StepL();
  wader.fx->StepR();
  s.world.Step();
  cd::ParticleSystem* leftSplash = s.pooler->SpawnFromPool("WaterSplash");  // the round is back at the first
  // Taking the effect again restarts it but does not move it, so it still has the place the left
  // step gave it.
  EXPECT_EQ(leftSplash->gameObject()->position(), Vector3(1.8f, 0.1f, 5.3f));
  cd::ParticleSystem* rightSplash = s.pooler->SpawnFromPool("WaterSplash");
  EXPECT_EQ(rightSplash->gameObject()->position(), Vector3(2.2f, 0.1f, 4.9f));
}

TEST(WaterRun_FX, AStepWithoutASplashPoolMakesNoSplash) {
  {
    cd::test::TestWorld world;
    Wader wader(world);
    world.Step();
    wader.fx->StepL();  // no pooler in the scene at all
    world.Step();
    // A missing pooler is an accepted state: the step must pass without a warning or an error.
    EXPECT_TRUE(world.logs().empty());
  }
  SplashWorld s(0);
  Wader wader(s.world);
  s.world.Step();
  wader.fx->StepR();  // a pooler whose splash pool is empty
  s.world.Step();
  EXPECT_TRUE(s.world.logs().empty());
  int copies = 0;
  for (GameObject* go : s.world.scene().roots()) copies += go->name() == "Splash" ? 1 : 0;
  EXPECT_EQ(copies, 1) << "only the template";
}

TEST(WaterRun_FX, TheRunnersWadingClipSplashesAtBothFeet) {
  cd::test::TestWorld world("Test", cd::test::TestWorld::AssetsDir());
  // The kinematic body and the disabled mover keep the runner from running off, so the splashes
  // come from the clip's own steps.
  world.LoadYaml(PoolerYaml(4) + R"(
  - id: 2
    prefab: prefabs/Runner.yaml
    name: Wader
    components:
      - {type: Rigidbody, isKinematic: true}
      - {type: MoveHero, enabled: false}
)");
  world.Step();
  GameObject* wader = world.scene().FindActiveByName("Wader");
  ASSERT_NE(wader, nullptr);
  wader->GetComponent<cd::Animator>()->SetTrigger("RunWater");
  std::set<cd::ParticleSystem*> splashed;
  for (int frame = 0; frame < 60; ++frame) {
    world.Step();
    for (cd::ParticleSystem* ps : world.scene().FindAll<cd::ParticleSystem>()) {
      // An effect is recorded, and its place checked, only in the first frame it shows particles;
      // one without particles is not recorded and can still count later.
      if (ps->particleCount() == 0 || !splashed.insert(ps).second) continue;
      Vector3 at = ps->gameObject()->position();
      EXPECT_NEAR(at.y, wader->position().y, 1e-4f);
      // Height is left out here, as it has its own tighter check above.
      EXPECT_LT((Vector3(at.x, 0, at.z) - Vector3(wader->position().x, 0, wader->position().z)).magnitude(), 0.5f);
    }
  }
  const int splashing = static_cast<int>(splashed.size());
  // The pool hands out its four effects in turn, so two different ones prove at least two steps.
  EXPECT_GE(splashing, 2) << "a step of each foot within a second of wading";
}

}  // namespace
