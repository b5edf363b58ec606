/*
 * Creates a uniquely named folder under the system's temporary directory, fills it with files on
 * request and deletes the whole tree with the object.
 */
#include "tests/support/TempAssets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cd::test {

TempAssets::TempAssets() {
  std::string pattern = (std::filesystem::temp_directory_path() / "citydash-assets-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
  // this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary assets folder";
  }
  dir_ = pattern;
}

TempAssets::~TempAssets() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void TempAssets::Write(const std::string& relativePath, const std::string& text) const {
  std::filesystem::path full = std::filesystem::path(dir_) / relativePath;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << text;
  if (!out) ADD_FAILURE() << "cannot write " << full;
}

}  // namespace cd::test
