// The trace of a run depends only on the scene and the frame times.

#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

// A small scene is run twice from scratch and the captured trace lines are compared. Its component
// moves every frame, toggles another object, logs from a routine and reloads its own scene, so the
// trace gets position, active, log and scene lines. The first run is then checked against counts
// worked out from the frame numbers.
class Walker : public Component {
  CD_COMPONENT(Walker)
 public:
  Ref<GameObject> flag;
  int frames = 0;

  void Start() override { StartRoutine(Announce()); }
  void Update() override {
    gameObject()->Translate(Vector3(1, 0, 2) * Time::deltaTime());
    // Counts this component's own frames, so the rhythm starts again with the new object after a
    // reload.
    if (++frames % 10 == 0) flag->SetActive(!flag->activeSelf());
    if (frames == 25) Scenes::Load("Walk");
  }
  Routine Announce() {
    co_await WaitForSeconds(0.2f);
    Log::Info("walker at " + std::to_string(gameObject()->position().z));
  }
};

CD_REGISTER_COMPONENT(Walker)
void Walker::Describe(TypeBuilder<Walker>& t) { t.Field("flag", &Walker::flag); }

std::vector<std::string> RunOnce() {
  TestWorld world;
  SceneManager& scenes = world.engine().scenes();
  scenes.SetBuildList({"Walk"});
  // Runs for the first load and again for the reload, building new objects each time, so no state
  // of the old Walker carries over.
  scenes.SetLoader([](const std::string& name, int index) {
    auto scene = std::make_unique<Scene>(name, index);
    scene->BeginLoading();
    GameObject* walker = scene->CreateObject("Walker");
    walker->setPosition({0, 1, 0});
    GameObject* flag = scene->CreateObject("Flag");
    walker->AddComponent<Walker>()->flag = Ref<GameObject>(flag);
    return scene;
  });
  Trace::CaptureInMemory();
  // "Nobody" is not in the scene; a watched name without an object must add no lines.
  world.engine().SetWatched({"Walker", "Nobody"});
  scenes.LoadNow("Walk");
  world.Step(40);
  return Trace::Lines();
}

TEST(TraceTest, TwoRunsOfTheSameSceneGiveTheSameLines) {
  std::vector<std::string> first = RunOnce();
  std::vector<std::string> second = RunOnce();
  EXPECT_EQ(first, second);

  auto count = [&](const std::string& text) {
    return std::count_if(first.begin(), first.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  };
  EXPECT_EQ(count("\"ev\":\"pos\",\"obj\":\"Walker\""), 40);  // every frame, across the reload
  EXPECT_EQ(count("\"ev\":\"scene\",\"name\":\"Walk\""), 2);
  // The reload comes at frame 25 of 40, which leaves the second Walker 15 frames and so one
  // toggle.
  EXPECT_EQ(count("\"ev\":\"active\",\"obj\":\"Flag\""), 2 + 1);  // frames 10, 20, then 10 after the reload
  // The 0.2 s wait is about 12 frames of 1/60 s, so it ends in both lives of the scene, 25 and 15
  // frames long.
  EXPECT_EQ(count("\"msg\":\"walker at "), 2);
  EXPECT_EQ(count("Nobody"), 0);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), "{\"f\":0,\"ev\":\"scene\",\"name\":\"Walk\"}");
  // One frame of 1/60 s at speed (1, 0, 2) from (0, 1, 0), with six decimals.
  EXPECT_NE(
      std::find(first.begin(), first.end(), "{\"f\":1,\"ev\":\"pos\",\"obj\":\"Walker\",\"p\":[0.016667,1,0.033333]}"),
      first.end());
}

TEST(TraceTest, QuotesTextAsJson) {
  EXPECT_EQ(Trace::Quote("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
  EXPECT_EQ(Trace::Quote("Größe"), "\"Größe\"");
}

}  // namespace
}  // namespace cd::test
