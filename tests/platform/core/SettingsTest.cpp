// The persistent settings store: what survives a restart, what a damaged file
// does, and that a writer killed at any moment never leaves a torn file.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
namespace Settings = cd::Settings;

// The tests drive the process-wide settings store against a fresh temporary folder per test. The
// usual path is setters, then Save, then a restart imitated by setting the same folder again, then
// getters that can find only what reached the disk. The fixture gathers logged warnings and
// errors, so a test can also demand that loading was silent or complained exactly once. Damaged
// files are written by hand behind the store's back, and the last test forks real writers and
// kills them.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Any earlier content is replaced. The stream closes on return, so the text is flushed before the
// store opens the file.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A directory iterator gives names in no particular order, so they are sorted to compare with a
// fixed list.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a folder of its own and hears the log.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "citydash-settings-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a mutable buffer, and the
    // real path is read back from pattern afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    Settings::SetFolder(folder_.string());
    cd::Log::SetEchoToStderr(false);
    // The callback captures the fixture, so it must be unsubscribed before the fixture is
    // destroyed; TearDown does that first.
    token_ = cd::Log::Subscribe([this](const std::string& msg, const std::string&, cd::LogType type) {
      if (type == cd::LogType::Warning || type == cd::LogType::Error) warnings_.push_back(msg);
    });
  }
  void TearDown() override {
    cd::Log::Unsubscribe(token_);
    // An empty name selects the default folder, so the store stops pointing at the temporary one
    // before that is deleted.
    Settings::SetFolder("");
    fs::remove_all(folder_);
  }
  // What a restarted game would read.
  void Restart() { Settings::SetFolder(folder_.string()); }
  fs::path file() const { return folder_ / "settings.txt"; }

  fs::path folder_;
  // Messages pile up over the whole test and Restart does not clear them, so an empty list at the
  // end covers every load and save since SetUp.
  std::vector<std::string> warnings_;
  int token_ = 0;
};

// The floats used here, such as 7.5 and 120.25, are exact in binary, so plain equality is enough;
// values that need rounding are covered by NumbersRoundTripExactly.
TEST_F(SettingsTest, ValuesSurviveARestart) {
  EXPECT_FALSE(Settings::HasKey("DebugWidgetPositionX"));
  EXPECT_EQ(Settings::GetFloat("DebugWidgetPositionX", 7.5f), 7.5f);
  Settings::SetFloat("DebugWidgetPositionX", 120.25f);
  Settings::SetInt("level", -3);
  Settings::SetString("name", "runner");
  Settings::SetString("gone", "soon");
  Settings::DeleteKey("gone");
  // Deleting a missing key must be harmless: Save still succeeds and the check at the end finds no
  // warning.
  Settings::DeleteKey("never there");
  ASSERT_TRUE(Settings::Save());

  Restart();
  EXPECT_EQ(Settings::GetFloat("DebugWidgetPositionX"), 120.25f);
  EXPECT_EQ(Settings::GetInt("level"), -3);
  EXPECT_EQ(Settings::GetString("name"), "runner");
  EXPECT_FALSE(Settings::HasKey("gone"));
  // A key read as another type gives the default, not a conversion.
  EXPECT_EQ(Settings::GetInt("DebugWidgetPositionX", 99), 99);
  EXPECT_EQ(Settings::GetString("level", "none"), "none");
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsTest, UnsavedChangesAreNotOnDisk) {
  Settings::SetInt("a", 1);
  EXPECT_FALSE(fs::exists(file()));
  Restart();
  EXPECT_FALSE(Settings::HasKey("a"));
}

TEST_F(SettingsTest, ChangesDuringAFrameAreWrittenAtItsEnd) {
  cd::test::TestWorld world;
  Restart();  // the engine's settings are its own: point them at the test's folder too
  Settings::SetFloat("DebugWidgetPositionX", 1.0f);
  Settings::SetFloat("DebugWidgetPositionY", 2.0f);
  // There is no call to Save in this test, so a value found after the restart can only have been
  // written by the frame itself.
  world.Step();
  Restart();
  EXPECT_EQ(Settings::GetFloat("DebugWidgetPositionY"), 2.0f);
}

// The list holds the values that a short decimal form tends to lose: the smallest subnormal, the
// largest finite values, the infinities, the negative zero and the neighbour of 1 that differs in
// the last bit alone.
TEST_F(SettingsTest, NumbersRoundTripExactly) {
  const std::vector<float> floats = {0.1f,
                                     1.0f / 3.0f,
                                     -0.0f,
                                     123456.789f,
                                     FLT_MIN,
                                     FLT_TRUE_MIN,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     INFINITY,
                                     -INFINITY,
                                     std::nextafter(1.0f, 2.0f)};
  const std::vector<int> ints = {0, -1, INT_MIN, INT_MAX};
  for (std::size_t i = 0; i < floats.size(); ++i) Settings::SetFloat("f" + std::to_string(i), floats[i]);
  for (std::size_t i = 0; i < ints.size(); ++i) Settings::SetInt("i" + std::to_string(i), ints[i]);
  // NaN stays out of the list because it is only required to come back as some NaN, not with the
  // same bits.
  Settings::SetFloat("nan", NAN);
  ASSERT_TRUE(Settings::Save());
  Restart();
  for (std::size_t i = 0; i < floats.size(); ++i) {
    // The default 42 is not in the list, so a key that was lost cannot pass for a value that was
    // read.
    float back = Settings::GetFloat("f" + std::to_string(i), 42.0f);
    // Bytes are compared because -0.0f == 0.0f holds, and a lost sign would go unnoticed with ==.
    EXPECT_EQ(std::memcmp(&back, &floats[i], sizeof back), 0) << floats[i] << " read back as " << back;
  }
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(Settings::GetInt("i" + std::to_string(i)), ints[i]);
  EXPECT_TRUE(std::isnan(Settings::GetFloat("nan")));
}

TEST_F(SettingsTest, AnyTextIsAKey) {
  // Some keys look like the file's own syntax, such as "end", "#comment" and a whole float entry.
  // The one with a zero byte needs its length of 8 spelled out, or the string would stop after
  // "nul". The literal with \x9f is split because the following e would be read as another hex
  // digit.
  const std::vector<std::string> keys = {"",
                                         " ",
                                         "with space",
                                         "quote\"inside",
                                         "back\\slash",
                                         "\\x41",
                                         "new\nline",
                                         "tab\tcr\r",
                                         std::string("nul\0byte", 8),
                                         "\x01\x1f\x7f",
                                         "Stra\xc3\x9f"
                                         "e \xe2\x9c\x93",
                                         "\xff\xfe not utf-8",
                                         "end",
                                         "float \"x\" 1",
                                         "#comment",
                                         std::string(5000, 'k')};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Each key stores the next key as its value, and the last wraps round: with 16 keys, (15 + 1)
    // % 16 gives key 0.
    Settings::SetString(keys[i], keys[(i + 1) % keys.size()]);  // values are arbitrary text too
  }
  ASSERT_TRUE(Settings::Save());
  // Escaping keeps the file to one entry a line: header, entries, "end".
  std::string text = ReadFile(file());
  // With 16 keys this expects 18 line breaks; a raw newline from "new\nline" would make it more.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(keys.size() + 2));

  Restart();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(Settings::HasKey(keys[i])) << "key #" << i;
    EXPECT_EQ(Settings::GetString(keys[i], "?"), keys[(i + 1) % keys.size()]) << "key #" << i;
  }
  EXPECT_TRUE(warnings_.empty());
}

struct BadFile {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string text;
  const char* where;  // FILE:LINE:COLUMN suffix and reason the warning names
};

// WithParamInterface adds the parameter without a second Test base, so each case also gets the
// temporary folder and the warning list.
class SettingsBadFile : public SettingsTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SettingsBadFile, IsSetAsideAndTheGameStartsWithDefaults) {
  const BadFile& c = GetParam();
  WriteFile(file(), c.text);
  // The plain .corrupt name is taken in advance, which forces the store to pick a numbered one
  // instead of overwriting it.
  WriteFile(folder_ / "settings.txt.corrupt", "an older bad file");

  // The bad file was written after SetUp chose the folder, so it is this first read that meets it.
  // The caller gets its default, not an error.
  EXPECT_EQ(Settings::GetFloat("x", 5.0f), 5.0f);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find(file().string() + c.where), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find("settings.txt.corrupt.1"), std::string::npos) << warnings_[0];
  // Nothing is lost: both bad files are kept as they were.
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(ReadFile(folder_ / "settings.txt.corrupt.1"), c.text);
  EXPECT_EQ(ReadFile(folder_ / "settings.txt.corrupt"), "an older bad file");

  // The game goes on and saves a good file again.
  Settings::SetFloat("x", 6.0f);
  ASSERT_TRUE(Settings::Save());
  Restart();
  EXPECT_EQ(Settings::GetFloat("x"), 6.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsBadFile,
    ::testing::Values(
        BadFile{"Garbage", "\x89PNG\r\n", ":1:1: expected the line 'citydash settings 1'"},
        BadFile{"Empty", "", ":1:1: the file is empty"},
        BadFile{"NoEnd", "citydash settings 1\nfloat \"x\" 1\n", ":3:1: the file ends before 'end'"},
        BadFile{"CutMidLine", "citydash settings 1\nfloat \"x\" 1", ":2:1: the last line is cut short"},
        BadFile{"BadNumber", "citydash settings 1\nfloat \"x\" 1.2.3\nend\n", ":2:11: bad number '1.2.3'"},
        BadFile{"IntOutOfRange", "citydash settings 1\nint \"x\" 99999999999\nend\n", ":2:9: bad number"},
        BadFile{"UnknownType", "citydash settings 1\ndouble \"x\" 1\nend\n", ":2:1: unknown entry type 'double'"},
        BadFile{"BadEscape", "citydash settings 1\nstring \"a\\q\" \"b\"\nend\n", ":2:10: unknown escape \\q"},
        BadFile{"OpenQuote", "citydash settings 1\nstring \"a \"b\nend\n", ":2:12: expected a space"},
        BadFile{"AfterEnd", "citydash settings 1\nend\nint \"x\" 1\n", ":3:1: text after 'end'"}),
    [](const auto& p) { return std::string(p.param.name); });

// A settings file that is not a regular file of a sane size: the start
// neither hangs (a FIFO with no writer) nor reads for ever (/dev/zero). One
// warning says why, the game runs on defaults, and nothing is written over it.
struct SpecialFile {
  const char* name;
  void (*make)(const fs::path& file);
  const char* reason;
};

class SettingsSpecialFile : public SettingsTest, public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SettingsSpecialFile, IsRefusedWithOneReasonAndLeftAlone) {
  const SpecialFile& c = GetParam();
  c.make(file());
  const fs::file_type before = fs::symlink_status(file()).type();
  EXPECT_EQ(Settings::GetInt("level", 1), 1);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find(file().string()), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find(c.reason), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find("starting with defaults"), std::string::npos) << warnings_[0];
  Settings::SetInt("level", 2);
  EXPECT_FALSE(Settings::Save());
  EXPECT_EQ(warnings_.size(), 1u) << "one reason, not one a save";
  EXPECT_EQ(fs::symlink_status(file()).type(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsSpecialFile,
    ::testing::Values(
        SpecialFile{"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "not a regular file"},
        SpecialFile{"DevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
        SpecialFile{"DevUrandom", [](const fs::path& f) { fs::create_symlink("/dev/urandom", f); },
                    "not a regular file"},
        SpecialFile{"Folder", [](const fs::path& f) { fs::create_directory(f); }, "is a folder"},
        SpecialFile{"TooLarge",
                    [](const fs::path& f) {
                      WriteFile(f, "citydash settings 1\nstring \"x\" \"" + std::string(2 << 20, 'x') + "\"\nend\n");
                    },
                    "is larger than the 1048576 bytes"}),
    [](const auto& p) { return std::string(p.param.name); });

// Two games on one folder: each writes only what it changed onto the file as
// the other left it, and a best time only ever gets faster.
TEST_F(SettingsTest, ASaveMergesOntoWhatAnotherGameSavedMeanwhile) {
  auto faster = [](float mine, float stored) { return mine < stored; };
  Settings::SetFloat("volume", 0.5f);
  ASSERT_TRUE(Settings::SetFloatIfBetter("best1", 30.0f, faster));
  ASSERT_TRUE(Settings::SetFloatIfBetter("best2", 40.0f, faster));
  ASSERT_TRUE(Settings::Save());
  // The other game, started from that file, keeps a faster level 1, a new
  // level 3 and a slower level 2 (which it would not have offered, but a
  // file may hold anything).
  WriteFile(file(),
            "citydash settings 1\nfloat \"best1\" 25\nfloat \"best2\" 45\nfloat \"best3\" 50\n"
            "float \"volume\" 0.5\nend\n");
  // This game, still on its own view, beats its own 30 and 40.
  ASSERT_TRUE(Settings::SetFloatIfBetter("best1", 28.0f, faster));
  ASSERT_TRUE(Settings::SetFloatIfBetter("best2", 39.0f, faster));
  Settings::SetFloat("volume", 0.75f);
  ASSERT_TRUE(Settings::Save());
  Restart();
  EXPECT_EQ(Settings::GetFloat("best1"), 25.0f) << "the faster of the two stays";
  EXPECT_EQ(Settings::GetFloat("best2"), 39.0f);
  EXPECT_EQ(Settings::GetFloat("best3"), 50.0f) << "a key this game never touched stays";
  EXPECT_EQ(Settings::GetFloat("volume"), 0.75f) << "a plain value: the last write wins";
  // A delete reaches the file too, and only for its own key.
  Settings::DeleteKey("best3");
  ASSERT_TRUE(Settings::Save());
  Restart();
  EXPECT_FALSE(Settings::HasKey("best3"));
  EXPECT_TRUE(Settings::HasKey("best1"));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsTest, AFolderItMakesAndItsFilesAreThePlayersAlone) {
  const mode_t oldMask = ::umask(0);
  Settings::SetFolder((folder_ / "new" / "data").string());
  Settings::SetInt("level", 2);
  const bool saved = Settings::Save();
  ::umask(oldMask);
  ASSERT_TRUE(saved);
  auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  EXPECT_EQ(mode(folder_ / "new"), fs::perms::owner_all);
  EXPECT_EQ(mode(folder_ / "new" / "data"), fs::perms::owner_all);
  EXPECT_EQ(mode(folder_ / "new" / "data" / "settings.txt"), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsTest, DefaultFolderFollowsTheUsersDataHome) {
  Settings::SetFolder("");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* home = std::getenv("HOME");
  // Checked before the environment is changed, since a failed ASSERT leaves the test at once and
  // would skip the restore at the end.
  ASSERT_NE(home, nullptr);

  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  // The folder follows the variable without another SetFolder, so it is worked out from the
  // environment at the time of the call.
  EXPECT_EQ(Settings::Folder(), "/data/home/citydash");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  // A relative path does not count as a data home and falls back just as an unset variable does.
  EXPECT_EQ(Settings::Folder(), std::string(home) + "/.local/share/citydash");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Settings::Folder(), std::string(home) + "/.local/share/citydash");
  Settings::SetFolder("/from/the/command/line");
  // An explicit folder is used as given, with no citydash part added.
  EXPECT_EQ(Settings::FilePath(), "/from/the/command/line/settings.txt");

  // If the variable was unset at the start, the unsetenv above has already restored that state.
  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

// A child writes new versions as fast as it can and is killed at a random
// moment; whatever the moment, the file reads as the old or a new version.
TEST_F(SettingsTest, AWriterKilledAtAnyMomentLeavesTheOldOrANewFile) {
  constexpr int kTries = 200;
  // Wide enough that a kill often lands inside a write.
  auto payloadFor = [](long long version) {
    return std::string(20000 + version % 997, static_cast<char>('a' + version % 26));
  };

  Settings::SetInt("try", 0);
  Settings::SetInt("step", 0);
  Settings::SetString("payload", payloadFor(0));
  ASSERT_TRUE(Settings::Save());

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayMicros(0, 3000);
  int lastTry = 0;
  int lastStep = 0;
  int newVersionsSeen = 0;
  for (int t = 1; t <= kTries; ++t) {
    // The writer reports each finished save through a pipe. On every other try
    // the kill waits for the first one, so that new versions are seen even when
    // a loaded machine makes each durable write take milliseconds.
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      ::signal(SIGPIPE, SIG_IGN);  // nobody may be listening: keep writing all the same
      for (int step = 1;; ++step) {
        Settings::SetInt("try", t);
        Settings::SetInt("step", step);
        Settings::SetString("payload", payloadFor(t * 100000LL + step));
        Settings::Save();
        if (step == 1) {
          char done = 1;
          (void)!::write(saved[1], &done, 1);
        }
      }
    }
    ::close(saved[1]);
    if (t % 2 == 0) {
      char done;
      ASSERT_EQ(::read(saved[0], &done, 1), 1);
    }
    ::close(saved[0]);
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    Restart();
    ASSERT_TRUE(warnings_.empty()) << "try " << t << ": " << warnings_.front();
    const int readTry = Settings::GetInt("try", -1);
    const int readStep = Settings::GetInt("step", -1);
    const bool old = readTry == lastTry && readStep == lastStep;
    const bool fresh = readTry == t && readStep >= 1;
    ASSERT_TRUE(old || fresh) << "try " << t << " read try " << readTry << " step " << readStep;
    ASSERT_EQ(Settings::GetString("payload"), payloadFor(readTry * 100000LL + readStep)) << "try " << t;
    if (fresh) ++newVersionsSeen;
    lastTry = readTry;
    lastStep = readStep;
  }
  EXPECT_GT(newVersionsSeen, 0);
  // Loading removed the temporary files the killed writers left behind.
  EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{".lock", "settings.txt"}));
}

}  // namespace
