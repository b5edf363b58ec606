#pragma once
// Replacing a file the game keeps (the settings, race recordings) so that a
// crash or power cut at any moment leaves either the old file or the new one,
// never half of either. A write that fails (a full disk, a read-only folder,
// a file-size limit: the game ignores SIGXFSZ, so that limit is a failed
// write too) says why and leaves the old file.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace cd {

enum class ReplaceResult {
  Done,
  /// The new file is in place; only its survival of a power cut is in doubt.
  FolderNotFlushed,
  Failed,
};

/// Writes `data` to the new file `temp` (beside `path`, in the same folder;
/// created with `mode`, never an existing one), flushes it to disk, renames it
/// over `path`, then flushes the folder. On Failed the temporary file is gone
/// and `reason` is "cannot create 'TEMP' (why)" or "writing 'PATH' failed
/// (why)"; on FolderNotFlushed it is "could not flush the folder 'F' (why)".
ReplaceResult ReplaceFile(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                          std::string& reason);

/// Called after each ReplaceFile or CreateNewFile that put its file in place, on the thread
/// that saved: the browser build writes its storage out from here
/// (platform/web/Storage.cpp). Null (the default) calls nothing.
void SetFileReplacedHook(void (*hook)(const std::string& path));

/// As ReplaceFile, but `path` must be a new name: the file is linked in only
/// where nothing has that name yet, checked and done in one step, so two
/// writers never take one name. When the name is taken: Failed, `taken` set,
/// the temporary file gone.
ReplaceResult CreateNewFile(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                            std::string& reason, bool& taken);

}  // namespace cd
