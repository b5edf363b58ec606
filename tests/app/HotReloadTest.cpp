// Hot reload on a running engine over a small assets folder: saves show in
// the game within two looks at the files, a broken save keeps the game on the
// scene it had with the reason on screen, and the game state stays.

#include "app/HotReload.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "gamestate/GameManager.h"
#include "gamestate/TapToStart.h"
#include "platform/core/SceneManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using cd::app::HotReload;

// Each object reaches its file by another route: Box is a prefab placed as an object, Paint is a
// material listed in a component, and Tap is a prefab held in a component's field. The tests
// search this text for "[1, 0, 0]" and append to its end, so keep that position and the final
// newline.
const char* kLevel = R"(objects:
  - name: Marker
    position: [1, 0, 0]
  - prefab: prefabs/Box.yaml
  - name: Painted
    components:
      - type: MeshRenderer
        materials: [materials/Paint.yaml]
  - name: Touch
    components:
      - type: TapToStart
        tap: {prefab: prefabs/Tap.yaml}
)";

// The added item is indented two spaces to join the objects list, after the last line of kLevel.
const std::string kLevelMended = std::string(kLevel) + "  - name: Mended\n";

class HotReloadTest : public testing::Test {
 protected:
  // The asset files must exist before the build list and scenes are loaded from them. Boot is
  // loaded before Level because its GameManager has to be there when the tests read
  // GameManager::Instance.
  void SetUp() override {
    assets.Write("build.yaml", "scenes: [Boot, Level, Other]\n");
    assets.Write("scenes/Boot.yaml", "objects:\n  - name: GameManager\n    components:\n      - type: GameManager\n");
    assets.Write("scenes/Level.yaml", kLevel);
    assets.Write("scenes/Other.yaml", "objects:\n  - name: OtherMarker\n");
    assets.Write("prefabs/Box.yaml", "objects:\n  - name: Box\n");
    assets.Write("prefabs/Tap.yaml", "objects:\n  - name: TapMark\n");
    assets.Write("materials/Paint.yaml", "color: \"#FF0000\"\n");
    world = std::make_unique<cd::test::TestWorld>("Start", assets.dir());
    cd::SceneManager& scenes = world->engine().scenes();
    scenes.LoadBuildList();
    scenes.LoadNow("Boot");
    scenes.LoadNow("Level");
    reload = &world->engine().System<HotReload>();
    world->Step();  // the first look at the files: what is there is no change
  }

  std::string Shown(const std::string& relativePath) const { return assets.dir() + "/" + relativePath; }

  // A save a moment later: file times are coarser than a test is fast.
  void Save(const std::string& relativePath, const std::string& text) {
    assets.Write(relativePath, text);
    // The stamp runs ahead of the clock by one more second per save: the first save is dated now +
    // 1 s, the second now + 2 s. Two saves in quick succession therefore still get different
    // times.
    fs::last_write_time(Shown(relativePath), fs::file_time_type::clock::now() + std::chrono::seconds(++saves));
  }

  // The extra 0.05 s keeps the wait from ending just short of the second look.
  void WaitForTwoLooks() { world->StepSeconds(2 * HotReload::kPollInterval + 0.05f); }

  cd::GameObject* Find(const char* name) { return world->scene().FindActiveByName(name); }

  // Declared before world so that it is destroyed after it: the engine never outlives its assets
  // folder. The reload pointer belongs to the engine and is good only while world lives.
  cd::test::TempAssets assets;
  std::unique_ptr<cd::test::TestWorld> world;
  HotReload* reload = nullptr;
  int saves = 0;
};

// Vertices drawn in the message's white over its red box, in an ImGui frame of
// 1280x720 with ImGui's own font.
int MessageVerticesDrawn() {
  // Builds a throwaway ImGui context, so no window or renderer is needed and each call starts with
  // empty draw lists.
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // tests run in parallel: none writes imgui.ini for another to read half-written
  io.DisplaySize = {1280, 720};
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Fetching the pixels builds the font atlas, which ImGui needs before NewFrame when no renderer
  // backend does it. The pixels themselves are not used.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::NewFrame();
  cd::Overlay::DrawAll(ImGui::GetBackgroundDrawList());
  int n = 0;
  // DrawAll is handed the background list, but the count reads the foreground list, so only what
  // is drawn in front in pure opaque white adds to it.
  for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) n += v.col == IM_COL32(255, 255, 255, 255);
  ImGui::EndFrame();
  ImGui::DestroyContext();
  return n;
}

TEST_F(HotReloadTest, ASavedSceneOrAFileItWasMadeFromShowsInTheRunningGame) {
  struct Case {
    const char* file;
    const char* text;
    std::function<bool()> shows;
  };
  // The cases share one world and run in order, each on top of the saves before it. Every check
  // looks its objects up afresh, since a reload may replace them.
  const std::vector<Case> cases = {
      {"scenes/Level.yaml", "", [&] { return Find("Marker") && Find("Marker")->position().x == 5.0f; }},
      {"prefabs/Box.yaml", "objects:\n  - name: Crate\n", [&] { return Find("Crate") && !Find("Box"); }},
      {"materials/Paint.yaml", "color: \"#0000FF\"\n",
       [&] {
         auto* r = Find("Painted")->GetComponent<cd::MeshRenderer>();
         return r->sharedMaterial()->color.b == 1.0f && r->sharedMaterial()->color.r == 0.0f;
       }},
      // Held by a field as {prefab: PATH}: the loader's template of it.
      {"prefabs/Tap.yaml", "objects:\n  - name: TapMark2\n",
       [&] { return world->scene().FindFirst<TapToStart>()->tap->name() == "TapMark2"; }},
  };
  std::string level = kLevel;
  // The nine characters replaced are exactly "[1, 0, 0]", which moves Marker from x = 1 to x = 5,
  // the value the first case looks for.
  level.replace(level.find("[1, 0, 0]"), 9, "[5, 0, 0]");
  int reloads = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(c.shows());
    // A case without text of its own saves the edited level built above.
    Save(c.file, *c.text ? c.text : level);
    WaitForTwoLooks();
    EXPECT_TRUE(c.shows());
    // The count must go 1, 2, 3, 4: one save makes one reload, and a second one for the same save
    // would fail here.
    EXPECT_EQ(reload->reloads(), ++reloads);
    EXPECT_EQ(world->scene().name(), "Level");
    EXPECT_EQ(reload->message(), "");
  }
  // Untouched files make no more reloads.
  world->StepSeconds(1.0f);
  EXPECT_EQ(reload->reloads(), reloads);
}

TEST_F(HotReloadTest, ABrokenSaveKeepsTheGameOnItsSceneWithTheReasonOnScreenUntilFixed) {
  // Taken before any reload, so that the end of the test can tell whether this very object
  // survived, not just an equal one.
  GameManager& state = *GameManager::Instance;
  state.setLevelNumber(3);
  state.setCamNumber(2);
  state.setIsActiveCam(true);
  state.mouseSpeed = 0.9f;
  struct Case {
    const char* file;
    const char* broken;
    // The place the message must name. In the prefab case, 4:15 is where the word Nonesuch starts;
    // for the unclosed bracket it is 3:1, just past the two lines of the file.
    std::string where;  // FILE:LINE:COLUMN
    std::string fixed;
    const char* fixedShows;
  };
  const std::vector<Case> cases = {
      {"scenes/Level.yaml", "objects:\n  - name: Marker\n    colour: red\n", Shown("scenes/Level.yaml") + ":3:5",
       kLevelMended, "Mended"},
      {"prefabs/Box.yaml", "objects:\n  - name: Box\n    components:\n      - type: Nonesuch\n",
       Shown("prefabs/Box.yaml") + ":4:15", "objects:\n  - name: BoxMended\n", "BoxMended"},
      {"scenes/Level.yaml", "objects:\n  - name: [unclosed\n", Shown("scenes/Level.yaml") + ":3:1", kLevel, "Marker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const cd::Scene* before = &world->scene();
    // Cleared per case so that the count below sees only lines logged for this broken save.
    world->ClearLog();
    Save(c.file, c.broken);
    WaitForTwoLooks();
    EXPECT_NE(reload->message().find(c.where), std::string::npos) << reload->message();
    EXPECT_GT(MessageVerticesDrawn(), 0);
    // The game goes on with the scene it had, and says why once, not every look.
    long long frame = world->engine().time().frameCount;
    world->StepSeconds(1.0f);
    EXPECT_GT(world->engine().time().frameCount, frame);
    EXPECT_EQ(&world->scene(), before);
    EXPECT_FALSE(world->engine().quitRequested());
    int said = 0;
    for (const std::string& line : world->logs()) said += line.find(c.where) != std::string::npos;
    EXPECT_EQ(said, 1);

    Save(c.file, c.fixed);
    WaitForTwoLooks();
    EXPECT_EQ(reload->message(), "");
    EXPECT_EQ(MessageVerticesDrawn(), 0);
    // The old pointer is only compared, never followed, because the scene it pointed to may be
    // gone by now.
    EXPECT_NE(&world->scene(), before);
    EXPECT_TRUE(Find(c.fixedShows));
  }
  ASSERT_TRUE(GameManager::Instance);
  // The same address shows that the manager was kept through all the reloads; the values set at
  // the top are then checked on it.
  EXPECT_EQ(GameManager::Instance.get(), &state);
  EXPECT_EQ(state.LevelNumber(), 3);
  EXPECT_EQ(state.CamNumber(), 2);
  EXPECT_TRUE(state.isActiveCam());
  EXPECT_FLOAT_EQ(state.mouseSpeed, 0.9f);
}

TEST_F(HotReloadTest, ARemovedFileIsShownAndTheGameGoesOnUntilItIsBack) {
  const cd::Scene* before = &world->scene();
  fs::remove(Shown("prefabs/Box.yaml"));
  WaitForTwoLooks();
  EXPECT_NE(reload->message().find(Shown("prefabs/Box.yaml") + " was removed"), std::string::npos) << reload->message();
  world->StepSeconds(1.0f);
  EXPECT_EQ(&world->scene(), before);
  // A removal puts up a message but does not count as a reload.
  EXPECT_EQ(reload->reloads(), 0);

  Save("prefabs/Box.yaml", "objects:\n  - name: BoxBack\n");
  WaitForTwoLooks();
  EXPECT_EQ(reload->message(), "");
  EXPECT_TRUE(Find("BoxBack"));
}

TEST_F(HotReloadTest, ASceneTheGameAsksForThatIsBrokenKeepsItRunningAndIsLoadedOnceFixed) {
  // Level does not use this file, and no time is stepped before the load is asked for, so the
  // error comes from the load itself.
  Save("scenes/Other.yaml", "objects:\n  - name: OtherMarker\n    components:\n      - type: Nonesuch\n");
  // The level ends and the game moves on to a scene whose file is broken.
  world->engine().scenes().LoadScene("Other");
  world->Step();
  EXPECT_FALSE(world->engine().quitRequested());
  EXPECT_EQ(world->scene().name(), "Level");
  EXPECT_NE(reload->message().find(Shown("scenes/Other.yaml") + ":4:15"), std::string::npos) << reload->message();

  Save("scenes/Other.yaml", "objects:\n  - name: OtherMarker\n");
  WaitForTwoLooks();
  // The fix brings in the scene that was asked for, not another copy of Level.
  EXPECT_EQ(world->scene().name(), "Other");
  EXPECT_TRUE(Find("OtherMarker"));
  EXPECT_EQ(reload->message(), "");
}

TEST(WatchAssets, OnlyAWindowWatchesUnlessAsked) {
  struct Case {
    std::vector<std::string> args;
    bool watches;
  };
  const std::vector<Case> cases = {
      {{}, cd::app::WatchAssetsByDefault()},    {{"--headless"}, false},        {{"--offscreen"}, false},
      {{"--headless", "--watch-assets"}, true}, {{"--no-watch-assets"}, false},
  };
  for (const Case& c : cases) {
    // The parser takes arguments as main does, so the first word stands for the program name.
    std::vector<std::string> words = {"citydash"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // Pointers are taken only once words is complete, since growing the vector could move its
    // strings and leave argv dangling.
    for (std::string& w : words) argv.push_back(w.data());
    cd::app::ParseResult parsed = cd::app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(cd::app::WatchAssets(*parsed.options), c.watches) << testing::PrintToString(c.args);
  }
}

}  // namespace
