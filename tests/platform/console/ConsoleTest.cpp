// The developer console: the entry code (kept only as a digest, asked for
// when set), what the console keeps of the log and the game's events, and
// drawing every tab.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console/Console.h"
#include "platform/console/detail/ConsoleSystem.h"
#include "platform/console/detail/EntryCode.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Settings.h"
#include "platform/core/Trace.h"
#include "platform/render/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "tests/support/TestWorld.h"

namespace {

namespace Console = cd::Console;
using cd::ConsoleTab;
using cd::GameObject;

// Pins the stored format, scheme:iterations:salt:digest with salt and digest in hex. Codes already
// in a settings file can be read only as long as this text and the derivation stay the same.
TEST(EntryCode, IsStoredAsPbkdf2Sha256) {
  // Published PBKDF2-HMAC-SHA256 vectors for "password" with the salt "salt".
  struct Case {
    int iterations;
    const char* digest;
  } cases[] = {{1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
               {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
               {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"}};
  for (const Case& c : cases) {
    // The salt is handed over in hex, so 73616c74 stands for the four bytes of "salt".
    std::string stored = cd::console_detail::StoreEntryCode("password", "73616c74", c.iterations);
    EXPECT_EQ(stored, "pbkdf2-sha256:" + std::to_string(c.iterations) + ":73616c74:" + c.digest);
    EXPECT_TRUE(cd::console_detail::MatchesEntryCode(stored, "password"));
    EXPECT_FALSE(cd::console_detail::MatchesEntryCode(stored, "passwore"));
  }
  // Malformed in different ways: not in the format at all, zero iterations, a salt that is not
  // hex, a digest cut short, another scheme. Each must be refused as stored text and must match no
  // code.
  for (const char* bad : {"", "1234", "pbkdf2-sha256:0:73616c74:00", "pbkdf2-sha256:1:zz:120f",
                          "pbkdf2-sha256:1:73616c74:120fb6", "sha1:1:73616c74:120fb6cffcf8b32c43e7225256c4f837a8654"}) {
    EXPECT_FALSE(cd::console_detail::IsStoredEntryCode(bad)) << bad;
    EXPECT_FALSE(cd::console_detail::MatchesEntryCode(bad, "password")) << bad;
  }
  std::string a = cd::console_detail::StoreEntryCode("2468");
  // Because of the fresh salt, two stored texts cannot be compared to see whether the codes are
  // equal. Matching has to derive the digest again with the salt found in the stored text.
  EXPECT_NE(a, cd::console_detail::StoreEntryCode("2468")) << "a fresh salt each time";
  EXPECT_TRUE(cd::console_detail::MatchesEntryCode(a, "2468"));
}

// Gives each test a settings folder of its own and a console without an entry code from the
// environment. The world is a member, so it already exists when the constructor body installs the
// console.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    // The folder carries the name of the running test, so tests running side by side do not share
    // settings. What an aborted run left behind is removed first.
    folder_ = std::filesystem::path(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "/tmp") /
              (std::string("citydash-console-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    cd::Settings::SetFolder(folder_.string());
    ::unsetenv(Console::kEntryCodeVariable);
    Console::Install();
  }
  ~ConsoleTest() override {
    ::unsetenv(Console::kEntryCodeVariable);
    cd::Settings::SetFolder("");
    // The overload with an error code does not throw. An exception leaving a destructor would end
    // the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string SettingsFileText() {
    // Settings are written out first, so the text read back includes changes that so far existed
    // only in memory.
    cd::Settings::Save();
    std::stringstream text;
    text << std::ifstream(cd::Settings::FilePath()).rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
  cd::test::TestWorld world;
};

TEST_F(ConsoleTest, AsksForTheEntryCodeOnlyWhenOneIsSetAndAsked) {
  // A null setting or environment means that none is given for the case. The flag "check" is what
  // Open gets as its second argument.
  struct Case {
    const char* what;
    const char* setting;      // stored through SetEntryCode
    const char* environment;  // CITYDASH_CONSOLE_CODE
    bool check;
    bool locked;
  } cases[] = {
      {"no code", nullptr, nullptr, true, false},
      {"code in the settings", "2468", nullptr, true, true},
      {"code given, check not asked", "2468", nullptr, false, false},
      {"code in the environment", nullptr, "2468", true, true},
      {"the environment wins", "1111", "2468", true, true},
  };
  for (const Case& c : cases) {
    // Settings and environment last from one case to the next, so both are set or cleared on every
    // round.
    Console::SetEntryCode(c.setting ? c.setting : "");
    if (c.environment) ::setenv(Console::kEntryCodeVariable, c.environment, 1);
    else ::unsetenv(Console::kEntryCodeVariable);
    Console::Open(ConsoleTab::GameEvents, c.check);
    EXPECT_TRUE(Console::IsOpen()) << c.what;
    EXPECT_EQ(Console::IsLocked(), c.locked) << c.what;
    if (c.locked) {
      EXPECT_FALSE(Console::SubmitEntryCode("1111x")) << c.what;
      EXPECT_TRUE(Console::IsLocked()) << c.what;
      // In the last case the settings hold 1111 and the variable 2468, so accepting 2468 shows
      // that the variable is the one that counts.
      EXPECT_TRUE(Console::SubmitEntryCode("2468")) << c.what;
      EXPECT_FALSE(Console::IsLocked()) << c.what;
    }
    // The tab asked for in Open survives the lock and is still chosen after the code was entered.
    EXPECT_EQ(Console::tab(), ConsoleTab::GameEvents) << c.what;
    Console::Close();
    EXPECT_FALSE(Console::IsOpen());
  }
}

TEST_F(ConsoleTest, TheCodeIsNeverKeptOrLoggedInTheClear) {
  Console::SetEntryCode("97531");
  EXPECT_TRUE(Console::HasEntryCode());
  std::string file = SettingsFileText();
  EXPECT_EQ(file.find("97531"), std::string::npos) << file;
  EXPECT_NE(file.find("pbkdf2-sha256:"), std::string::npos) << file;

  // Written into the file by hand: replaced by its digest when first read.
  cd::Settings::SetString(Console::kEntryCodeSetting, "86420");
  // Opening with the check is what reads the setting, and with that the plain text is replaced.
  // The right code must still unlock afterwards.
  Console::Open(ConsoleTab::Log, true);
  EXPECT_TRUE(Console::IsLocked());
  EXPECT_TRUE(Console::SubmitEntryCode("86420"));
  file = SettingsFileText();
  EXPECT_EQ(file.find("86420"), std::string::npos) << file;

  // Setting, converting and entering a code are all behind us here, so the log covers each place
  // where a code could have slipped out.
  for (const std::string& line : world.logs()) {
    EXPECT_EQ(line.find("97531"), std::string::npos);
    EXPECT_EQ(line.find("86420"), std::string::npos);
  }
  Console::SetEntryCode("");
  EXPECT_FALSE(Console::HasEntryCode());
}

TEST_F(ConsoleTest, KeepsTheLogByKindAndTheGamesEvents) {
  cd::Log::Info("Loading level 2");
  cd::Log::Warning("window: no HUD font");
  cd::Log::Error("Hero/MoveHero.Update: missing reference");
  cd::Log::Exception("boom", "Finish/Finish.OnTriggerEnter");
  // Copies the messages out, since the console returns pointers to lines it keeps itself.
  auto messages = [](unsigned kinds, std::string_view search) {
    std::vector<std::string> out;
    for (const Console::LogLine* l : Console::LogLines(kinds, search)) out.push_back(l->message);
    return out;
  };
  // The filter has one bit per log type, at the position of its enum value, so ~0u lets every kind
  // through.
  const unsigned errors = 1u << static_cast<int>(cd::LogType::Error) | 1u << static_cast<int>(cd::LogType::Exception);
  EXPECT_EQ(messages(~0u, "").size(), 4u);
  // An exception is kept with its place in front: "boom" from Finish/Finish.OnTriggerEnter reads
  // "Finish/Finish.OnTriggerEnter: boom".
  EXPECT_EQ(messages(errors, ""), (std::vector<std::string>{"Hero/MoveHero.Update: missing reference",
                                                            "Finish/Finish.OnTriggerEnter: boom"}));
  EXPECT_EQ(messages(~0u, "LEVEL"), (std::vector<std::string>{"Loading level 2"})) << "search ignores case";
  // Kind and search must both hold: the line with "font" is a warning, so the mask for errors
  // shuts it out.
  EXPECT_TRUE(messages(errors, "font").empty());

  GameObject* go = world.Create("Crown");
  go->SetActive(false);
  cd::Trace::SceneLoaded("SimpleSceneGD");
  auto events = Console::GameEvents();
  ASSERT_FALSE(events.empty());
  // The first event kept is the change of the active flag, so creating the object added none
  // before it.
  EXPECT_NE(events.front()->find("\"ev\":\"active\""), std::string::npos) << *events.front();
  EXPECT_NE(events.back()->find("\"name\":\"SimpleSceneGD\""), std::string::npos) << *events.back();
  for (const std::string* e : events)
    EXPECT_EQ(e->find("\"ev\":\"log\""), std::string::npos) << "logs are the log tab's";
  EXPECT_EQ(Console::GameEvents("crown").size(), 1u);
  // The console gets its events although tracing is off, so it must not depend on a trace being
  // recorded.
  EXPECT_FALSE(cd::Trace::Enabled()) << "listening writes no trace";
}

TEST_F(ConsoleTest, KeepsTheNewestLinesOldestFirstOnceFull) {
  namespace detail = cd::console_detail;
  const std::size_t extra = 3;
  for (std::size_t i = 0; i < detail::kKeptLogLines + extra; ++i) cd::Log::Info("line " + std::to_string(i));
  auto lines = Console::LogLines();
  ASSERT_EQ(lines.size(), detail::kKeptLogLines);
  EXPECT_EQ(lines.front()->message, "line " + std::to_string(extra));
  EXPECT_EQ(lines.back()->message, "line " + std::to_string(detail::kKeptLogLines + extra - 1));
  // A slot reused for a shorter line shows only the new line.
  cd::Log::Info("x");
  EXPECT_EQ(Console::LogLines().back()->message, "x");
  EXPECT_EQ(Console::LogLines().front()->message, "line " + std::to_string(extra + 1));

  GameObject* go = world.Create("Blinker");
  // A new object is active, so starting with false makes every call a real change with an event of
  // its own. The last index is kKeptEvents + 2, so the false expected below holds for an even
  // kKeptEvents.
  for (std::size_t i = 0; i < detail::kKeptEvents + extra; ++i) go->SetActive(i % 2 != 0);
  auto events = Console::GameEvents();
  ASSERT_EQ(events.size(), detail::kKeptEvents);
  EXPECT_NE(events.back()->find("\"value\":false"), std::string::npos) << *events.back();

  auto& console = world.engine().System<detail::ConsoleSystem>();
  console.log.clear();
  console.events.clear();
  EXPECT_TRUE(Console::LogLines().empty());
  EXPECT_TRUE(Console::GameEvents().empty());
  // Logging again after the clear shows that the emptied buffer starts over properly and does not
  // bring back old slots.
  cd::Log::Info("after clear");
  ASSERT_EQ(Console::LogLines().size(), 1u);
  EXPECT_EQ(Console::LogLines().front()->message, "after clear");
}

// Reading the allocator's totals walks its free lists: a closed console must
// not pay for it every frame, an open one graphs every frame since it opened.
TEST_F(ConsoleTest, ReadsMemoryOnlyWhileOpen) {
  auto& console = world.engine().System<cd::console_detail::ConsoleSystem>();
  world.Step(5);
  // The general frame samples are taken on every step, open or closed, while the memory samples
  // stay at zero.
  EXPECT_EQ(console.samples, 5);
  EXPECT_EQ(console.memorySamples, 0);
  Console::Open(ConsoleTab::Performance, false);
  world.Step(3);
  EXPECT_EQ(console.memorySamples, 3);
  // Index 2 is the third sample, which shows that the graph fills from index 0 and that the newest
  // reading is a real one.
  EXPECT_GT(console.allocatedMiB[2], 0.0f);
  Console::Close();
  world.Step(2);
  EXPECT_EQ(console.memorySamples, 3);
  Console::Open(ConsoleTab::Performance, false);
  world.Step();
  EXPECT_EQ(console.memorySamples, 1) << "the memory graph starts again at each opening";
  // 5 + 3 + 2 + 1 steps: unlike the memory graph, this count runs on through closing and opening.
  EXPECT_EQ(console.samples, 11);
}

TEST_F(ConsoleTest, TheInspectorEditsValuesAsTheSceneFilesWriteThem) {
  GameObject* go = world.Create("Panel");
  auto* rt = go->AddComponent<cd::RectTransform>();
  auto* toggle = go->AddComponent<cd::Toggle>();
  // EditField returns the reason why an edit was refused and an empty text when it was applied.
  // The field name must exist, since the result of FindField is dereferenced here.
  auto edit = [](cd::Component& c, const char* field, const char* text) {
    return cd::console_detail::EditField(c, *c.type().FindField(field), text);
  };
  EXPECT_EQ(edit(*rt, "sizeDelta", "[30, 40]"), "");
  EXPECT_EQ(rt->sizeDelta, cd::Vector2(30, 40));
  EXPECT_EQ(edit(*toggle, "interactable", "false"), "");
  EXPECT_FALSE(toggle->interactable);
  EXPECT_NE(edit(*rt, "sizeDelta", "[30"), "") << "not YAML";
  EXPECT_NE(edit(*rt, "sizeDelta", "wide"), "") << "not a vector";
  EXPECT_NE(edit(*toggle, "graphic", "12"), "") << "references stay as the scene file has them";
  // The refused edits left the value of the last good one, so a failed parse must not write half a
  // vector.
  EXPECT_EQ(rt->sizeDelta, cd::Vector2(30, 40));
}

TEST_F(ConsoleTest, DrawsEveryTabAndTheKeypad) {
  IMGUI_CHECKVERSION();
  // No window is open in this test, so it creates the ImGui context itself and sets what a
  // platform backend would otherwise supply.
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Without a file name ImGui neither reads nor writes a layout file, so no earlier run can
  // influence the panel.
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 720);
  // What a platform backend does: keyboard navigation needs the keys mapped.
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Asking for the pixels builds the font atlas, which ImGui needs before the first NewFrame. The
  // pixels themselves are not used.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // Draws one whole frame and returns its number of vertices, a rough measure of how much was
  // drawn.
  auto frame = [&] {
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    cd::Overlay::DrawAll(ImGui::GetBackgroundDrawList());
    ImGui::Render();
    return ImGui::GetDrawData()->TotalVtxCount;
  };
  GameObject* root = world.Create("Root");
  root->AddComponent<cd::RectTransform>();
  // The inspector shows the fields of the picked object.
  world.engine().System<cd::console_detail::ConsoleSystem>().selected = cd::Ref<GameObject>(root);
  cd::Log::Warning("something to show");
  world.Step(3);
  // The baseline with the console closed. An open tab has to draw more than this.
  const int closed = frame();
  for (std::size_t tab = 0; tab < cd::ConsoleTabNames().size(); ++tab) {
    Console::Open(static_cast<ConsoleTab>(tab), false);
    // The first frame after opening is not measured, because ImGui can need one more to settle a
    // new window's size and the selected tab.
    frame();
    EXPECT_GT(frame(), closed) << cd::ConsoleTabNames()[tab];
    EXPECT_EQ(Console::tab(), static_cast<ConsoleTab>(tab)) << "the tab bar shows the asked tab";
    Console::Close();
  }
  // With a code set and the check asked for, the next frame draws the locked console instead of
  // the tab.
  Console::SetEntryCode("12");
  Console::Open(ConsoleTab::GameEvents, true);
  EXPECT_GT(frame(), closed);
  EXPECT_TRUE(Console::IsLocked());
  ImGui::DestroyContext();
  // The one line is the warning logged above, so drawing all tabs and the keypad added nothing.
  EXPECT_TRUE(world.logs().size() == 1u) << "drawing logs nothing";
}

// Opened in a big window and left open while the window shrinks, the panel
// keeps within the window: nothing it draws lies past the right or bottom edge.
TEST_F(ConsoleTest, StaysInsideAWindowThatShrinksUnderIt) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // Draws a frame at the given size and returns the largest x and y among all vertices. The search
  // starts at zero, so it measures the right and bottom edges and says nothing about the left and
  // top.
  auto farthestCorner = [&](ImVec2 display) {
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    cd::Overlay::DrawAll(ImGui::GetBackgroundDrawList());
    ImGui::Render();
    ImVec2 far(0, 0);
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        far = ImVec2(std::max(far.x, v.pos.x), std::max(far.y, v.pos.y));
    }
    return far;
  };
  world.Step(1);
  Console::Open(ConsoleTab::Log, false);
  // Each size is drawn twice. The third frame is the hard one: the panel was laid out for 1280x720
  // and has to fit 800x480 at once, not a frame later. The fourth checks that it stays there.
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1280, 720), ImVec2(800, 480), ImVec2(800, 480)}) {
    const ImVec2 far = farthestCorner(display);
    EXPECT_LE(far.x, display.x) << "at " << display.x << "x" << display.y;
    EXPECT_LE(far.y, display.y) << "at " << display.x << "x" << display.y;
  }
  Console::Close();
  ImGui::DestroyContext();
}

}  // namespace
