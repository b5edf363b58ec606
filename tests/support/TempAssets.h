#pragma once
// A throwaway assets folder for tests that need files on disk (prefabs,
// scene files, build lists). Removed again when the object goes.

#include <string>

namespace cd::test {

class TempAssets {
 public:
  TempAssets();
  ~TempAssets();
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  const std::string& dir() const { return dir_; }
  /// Writes text to a path relative to the folder, creating subfolders.
  void Write(const std::string& relativePath, const std::string& text) const;

 private:
  std::string dir_;
};

}  // namespace cd::test
