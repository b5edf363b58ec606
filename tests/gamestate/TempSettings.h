#pragma once
// A settings folder of the test's own, so that stored best times neither leak
// between tests nor come from an earlier run.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Settings.h"

class TempSettings {
 public:
  TempSettings() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "citydash-best-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
    EXPECT_FALSE(folder_.empty()) << "no temporary folder";
  }
  ~TempSettings() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  /// Points the current engine's store (settings are per engine) at the
  /// folder; what is in memory is dropped, as in a restarted game.
  void Use() const { cd::Settings::SetFolder(folder_); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};
