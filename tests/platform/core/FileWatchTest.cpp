/*
 * Drives a FileWatch over real files in a temporary folder and checks that each change on disk is
 * reported by one poll and not by the next. The steps run in order on the same files, so each
 * starts from the state the last one left, and reordering them would change what is expected.
 */
#include "platform/core/FileWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/TempAssets.h"

namespace {

namespace fs = std::filesystem;

class FileWatchTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return assets.dir() + "/" + name; }

  // A save a moment later: file times are coarser than a test is fast.
  void Save(const std::string& name, const std::string& text) {
    assets.Write(name, text);
    // The offset grows with each save: the third is stamped three seconds ahead, later than the
    // second even if both happen within one clock tick.
    fs::last_write_time(Path(name), fs::file_time_type::clock::now() + std::chrono::seconds(++saves));
  }

  std::vector<cd::FileWatch::Change> Poll() {
    std::vector<cd::FileWatch::Change> changes;
    watch.Poll(changes);
    return changes;
  }

  cd::test::TempAssets assets;
  cd::FileWatch watch;
  int saves = 0;
};

TEST_F(FileWatchTest, ReportsEachEditRemovalAndReturnOnceAndNothingElse) {
  Save("a.yaml", "one");
  Save("b.yaml", "two");
  watch.Add(Path("a.yaml"));
  watch.Add(Path("b.yaml"));
  watch.Add(Path("missing.yaml"));
  EXPECT_TRUE(Poll().empty()) << "what was there when watching began is no change";

  struct Step {
    const char* what;
    std::function<void()> act;
    // Counts in the order of the Add calls: a.yaml is 0, b.yaml 1, missing.yaml 2.
    std::size_t file;  // the one change expected
    bool removed;
  };
  const std::vector<Step> steps = {
      {"same size, later save", [&] { Save("a.yaml", "ONE"); }, 0, false},
      {"saved through a rename",
       [&] {
         Save("b.tmp", "TWO");
         fs::rename(Path("b.tmp"), Path("b.yaml"));
       },
       1, false},
      {"removed", [&] { fs::remove(Path("a.yaml")); }, 0, true},
      {"back again", [&] { Save("a.yaml", "one"); }, 0, false},
      {"a watched file that did not exist appears", [&] { Save("missing.yaml", "x"); }, 2, false},
      {"a folder in a file's place",
       [&] {
         // The file has to go first, since create_directory cannot replace it. The path still
         // exists afterwards, yet the change expected is a removal.
         fs::remove(Path("b.yaml"));
         fs::create_directory(Path("b.yaml"));
       },
       1, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    auto changes = Poll();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, step.file);
    EXPECT_EQ(changes[0].removed, step.removed);
    EXPECT_TRUE(Poll().empty()) << "a change is reported once";
  }
  EXPECT_EQ(watch.path(2), Path("missing.yaml"));
}

}  // namespace
