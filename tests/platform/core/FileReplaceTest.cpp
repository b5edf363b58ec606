// The hook the browser build syncs its storage from: it hears of every file
// put in place, replaced or new, and of nothing that failed.

#include "platform/core/FileReplace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempAssets.h"

namespace cd {
namespace {

std::vector<std::string> g_heard;

void Hear(const std::string& path) { g_heard.push_back(path); }

TEST(FileReplace, TheHookHearsOfEachFilePutInPlaceAndOfNoFailure) {
  test::TempAssets folder;
  const std::string path = folder.dir() + "/settings.txt";
  g_heard.clear();
  SetFileReplacedHook(&Hear);
  std::string reason;
  bool taken = false;
  EXPECT_NE(CreateNewFile(path, path + ".tmp", "one", 0644, reason, taken), ReplaceResult::Failed) << reason;
  EXPECT_NE(ReplaceFile(path, path + ".tmp", "two", 0644, reason), ReplaceResult::Failed) << reason;
  // A name that is taken, and a folder that is not there: nothing was put in place.
  EXPECT_EQ(CreateNewFile(path, path + ".tmp", "three", 0644, reason, taken), ReplaceResult::Failed);
  EXPECT_TRUE(taken);
  const std::string missing = folder.dir() + "/no/such/folder/file";
  EXPECT_EQ(ReplaceFile(missing, missing + ".tmp", "four", 0644, reason), ReplaceResult::Failed);
  SetFileReplacedHook(nullptr);
  EXPECT_NE(ReplaceFile(path, path + ".tmp", "five", 0644, reason), ReplaceResult::Failed);
  EXPECT_EQ(g_heard, (std::vector<std::string>{path, path}));
}

}  // namespace
}  // namespace cd
