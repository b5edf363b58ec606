#include "platform/core/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace cd {
namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

namespace {

enum class Existing { Replace, Keep };

ReplaceResult Put(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                  std::string& reason, Existing existing, bool& taken) {
  taken = false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    reason = "cannot create '" + temp + "' (" + std::strerror(errno) + ")";
    return ReplaceResult::Failed;
  }
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  int error = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok) {
    // link() refuses a name that exists, where rename() would replace it.
    const int put =
        existing == Existing::Replace ? ::rename(temp.c_str(), path.c_str()) : ::link(temp.c_str(), path.c_str());
    if (put != 0) {
      ok = false;
      error = errno;
      taken = existing == Existing::Keep && error == EEXIST;
    }
  }
  if (!ok || existing == Existing::Keep) ::unlink(temp.c_str());
  if (!ok) {
    reason = "writing '" + path + "' failed (" + std::strerror(error) + ")";
    return ReplaceResult::Failed;
  }
  // The new name is durable only once the folder's entry is on disk too.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string shown = folder.empty() ? "." : folder.string();
  if (!SyncFolder(shown)) {
    reason = "could not flush the folder '" + shown + "' (" + std::strerror(errno) + ")";
    return ReplaceResult::FolderNotFlushed;
  }
  return ReplaceResult::Done;
}

}  // namespace

ReplaceResult ReplaceFile(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                          std::string& reason) {
  bool taken = false;
  return Put(path, temp, data, mode, reason, Existing::Replace, taken);
}

ReplaceResult CreateNewFile(const std::string& path, const std::string& temp, std::string_view data, mode_t mode,
                            std::string& reason, bool& taken) {
  return Put(path, temp, data, mode, reason, Existing::Keep, taken);
}

}  // namespace cd
