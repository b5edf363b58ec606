#pragma once
// The player's data folder (settings, race recordings, crash reports): the
// few file operations on it besides reading and replacing files, kept in one
// place so that a platform without a file system can back them. Several games
// may use one folder at once; they agree through its lock.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace cd::DataFolder {

/// Folders the game makes are the player's alone, and so are its files.
inline constexpr mode_t kFolderMode = 0700;
inline constexpr mode_t kFileMode = 0600;

/// A temporary file older than this is a dead writer's even if its process
/// id has been given to another process since (a write takes milliseconds).
inline constexpr int kStaleTempSeconds = 600;

/// Makes the folder and any missing parents (each kFolderMode). A folder that
/// exists already keeps its mode: it may be one the player chose. False with
/// "cannot create the folder 'F' (why)".
bool Make(const std::string& folder, std::string& reason);

/// Holds the folder's lock (an advisory lock on `<folder>/.lock`) for its
/// lifetime: a game reads, merges and writes a shared file only while it
/// holds it. Waits while another game holds it (only for one of its writes).
/// Where the lock cannot be taken (a read-only folder), `held()` is false and
/// `reason` says why; callers then write unlocked or not at all.
class Lock {
 public:
  explicit Lock(const std::string& folder);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool held() const { return fd_ >= 0; }
  const std::string& reason() const { return reason_; }

 private:
  int fd_ = -1;
  std::string reason_;
};

/// A name for a temporary file beside `path` that no other writer, in this
/// process or another, picks: `<folder>/.<name>.tmp-PID-N`.
std::string TempPath(const std::string& path);

/// Whether `name` is a temporary file name TempPath makes (or the settings'
/// older `settings.txt.tmp-PID-N`), with the writer's process id.
bool IsTempName(std::string_view name, long& pid);

/// Removes the temporary files of writers that are gone (killed before their
/// rename) from `folder`: only names IsTempName takes, only regular files,
/// only where the writer's process has ended or the file is older than
/// kStaleTempSeconds. Returns how many went.
int SweepTemps(const std::string& folder);

}  // namespace cd::DataFolder
