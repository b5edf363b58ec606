#pragma once
// Notices files changing on disk by comparing what stat says about them
// (size, modification time, inode) with what it said the last time. Polling a
// few dozen files a few times a second costs next to nothing and works on any
// file system, network mounts and editors that save through a rename alike.

#include <cstddef>
#include <string>
#include <vector>

#include <sys/types.h>

namespace cd {

class FileWatch {
 public:
  struct Change {
    std::size_t index;  // of the file, in the order Add was called
    bool removed;       // the file is gone (or no longer readable as one)
  };

  /// Starts watching a path (add each one once); what is there now, or its
  /// absence, is the baseline.
  void Add(const std::string& path);
  std::size_t size() const { return files_.size(); }
  const std::string& path(std::size_t index) const { return files_[index].path; }

  /// Looks at every file once and puts what changed since the last look into
  /// `changes` (cleared first). A file that comes back after being removed
  /// counts as changed. Allocates nothing when nothing changed.
  void Poll(std::vector<Change>& changes);

 private:
  struct Seen {
    bool exists = false;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    ino_t inode = 0;
    dev_t device = 0;
    bool operator==(const Seen&) const = default;
  };
  struct File {
    std::string path;
    Seen seen;
  };

  static Seen Look(const std::string& path);

  std::vector<File> files_;
};

}  // namespace cd
