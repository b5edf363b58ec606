#include "platform/core/FileWatch.h"

#include <sys/stat.h>

namespace cd {

FileWatch::Seen FileWatch::Look(const std::string& path) {
  struct stat st {};
  Seen s;
  // A folder or a device where a data file was counts as the file being gone.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.exists = true;
  s.size = st.st_size;
  // Nanoseconds: two saves within one second of each other must still differ.
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
  // The change time moves even when a tool puts the old modification time back.
  s.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1'000'000'000LL + st.st_ctim.tv_nsec;
  s.inode = st.st_ino;
  s.device = st.st_dev;
  return s;
}

void FileWatch::Add(const std::string& path) { files_.push_back({path, Look(path)}); }

void FileWatch::Poll(std::vector<Change>& changes) {
  changes.clear();
  for (std::size_t i = 0; i < files_.size(); ++i) {
    Seen now = Look(files_[i].path);
    if (now == files_[i].seen) continue;
    bool wasThere = files_[i].seen.exists;
    files_[i].seen = now;
    // Gone and still gone, seen differently (a folder in its place): no news.
    if (!now.exists && !wasThere) continue;
    changes.push_back({i, !now.exists});
  }
}

}  // namespace cd
