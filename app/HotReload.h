#pragma once
// Reloads the active scene when a data file it was made from changes on disk
// (--watch-assets). The files are those the engine's scenes were read from
// (DataFile::FilesResolved), looked at a few times a second of unscaled time,
// never every frame. The reload happens at the end of a frame, at the level
// the game state holds: the game state and settings live in the persistent
// scene and are kept. A file with errors leaves the game on the scene it had
// and shows the first FILE:LINE:COLUMN reason over the game until a save that
// loads cleanly; a removed file is shown the same way. While it watches, a
// scene load the game asks for (the next level) that meets bad data keeps the
// game running too, and the next save retries that scene.

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/FileWatch.h"

namespace cd::app {

class HotReload final : public EngineSystem {
 public:
  /// How often the files are looked at, in seconds of unscaled time. A change
  /// is acted on at the first look that finds the files holding still, so a
  /// save shows in the game within two intervals.
  static constexpr double kPollInterval = 0.25;

  HotReload();
  ~HotReload() override;
  HotReload(const HotReload&) = delete;
  HotReload& operator=(const HotReload&) = delete;

  /// What the overlay shows: "" while all is well, else why the game is still
  /// on the scene it had.
  const std::string& message() const { return message_; }
  /// Scenes reloaded so far.
  int reloads() const { return reloads_; }

  void EndFrame() override;
  /// Scene loads are when files are first read: their baselines are taken at
  /// once, so that a save right after a load is not taken for the baseline.
  void SceneLoaded(Scene& scene) override;
  // Last, so that the other services finish their frame on the old scene.
  int order() const override { return 1000; }

 private:
  struct Pending {
    std::size_t file;
    bool removed;
  };

  void WatchNewFiles();
  void Note(const std::vector<FileWatch::Change>& changes);
  void Act();
  void Reload(const std::string& why);
  void ShowLoadFailure(const DataError& error, std::size_t more);
  void LoadFailed(int buildIndex, const DataError& error);

  FileWatch watch_;
  std::vector<FileWatch::Change> changes_;
  std::vector<Pending> pending_;
  std::size_t watched_ = 0;  // of DataFile::FilesResolved()
  double nextPoll_ = 0.0;
  int failedLoad_ = -1;  // build index of a requested load that met bad data
  std::string message_;
  int reloads_ = 0;
  int overlay_ = 0;
};

}  // namespace cd::app
