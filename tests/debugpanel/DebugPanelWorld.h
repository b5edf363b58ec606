#pragma once
// A canvas on a 1280x720 screen with its own settings folder, so stored
// widget positions start empty and a "restart" reads the saved file again.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Settings.h"
#include "tests/platform/ui/UiFixture.h"

namespace cd::test {

class DebugPanelWorld : public UiFixture {
 protected:
  DebugPanelWorld() {
    // Named by the test alone: a death test's child process must find the same folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    folder = std::filesystem::path(data && *data ? data : std::filesystem::temp_directory_path().string()) /
             (std::string("citydash-debugpanel-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    Settings::SetFolder(folder.string());
  }
  ~DebugPanelWorld() override {
    Settings::SetFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  /// Drops what the store holds in memory and reads the saved file, as a new run would.
  void Restart() {
    Settings::Save();
    Settings::SetFolder(folder.string());
  }

  std::filesystem::path folder;
};

}  // namespace cd::test
