#include "platform/core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/Errors.h"

namespace cd::DataFile {
namespace fs = std::filesystem;
namespace {

// Closes the descriptor on every way out of Read.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct AliasProblem {
  YAML::Mark mark;
  std::string reason;
};

// Walks the parser's events before any node is built and adds up how many
// nodes each alias stands for. yaml-cpp shares an aliased node rather than
// copying it, so the cost only shows when the loader walks the tree: a few
// kilobytes of anchors of anchors would make it build millions of objects.
class AliasBudget final : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t anchor) override { Leaf(anchor); }
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t anchor, const std::string&) override {
    Leaf(anchor);
  }
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Open(anchor);
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
    Open(anchor);
  }
  void OnMapEnd() override { Close(); }

  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    long long size = SizeOf(anchor);
    // An alias inside its own anchor's node makes a cycle that every walk of
    // the tree would follow for ever.
    if (size < 0) throw AliasProblem{mark, "an alias may not refer to the node that contains it"};
    nodes_ += size;
    aliasNodes_ += size;
    if (aliasNodes_ > kMaxAliasNodes) {
      throw AliasProblem{mark, "aliases expand to more than " + std::to_string(kMaxAliasNodes) +
                                   " nodes; write the data out or use a prefab"};
    }
  }

 private:
  struct OpenNode {
    YAML::anchor_t anchor;
    long long firstNode;
  };

  long long& SizeOf(YAML::anchor_t anchor) {
    if (anchor >= sizes_.size()) sizes_.resize(anchor + 1, 0);
    return sizes_[anchor];
  }

  void Leaf(YAML::anchor_t anchor) {
    ++nodes_;
    if (anchor != YAML::NullAnchor) SizeOf(anchor) = 1;
  }

  void Open(YAML::anchor_t anchor) {
    if (anchor != YAML::NullAnchor) SizeOf(anchor) = -1;  // open: an alias to it now would be a cycle
    open_.push_back({anchor, nodes_});
    ++nodes_;
  }

  void Close() {
    OpenNode node = open_.back();
    open_.pop_back();
    if (node.anchor != YAML::NullAnchor) SizeOf(node.anchor) = nodes_ - node.firstNode;
  }

  std::vector<long long> sizes_;  // by anchor id; -1 while the anchored node is still open
  std::vector<OpenNode> open_;
  long long nodes_ = 0;
  long long aliasNodes_ = 0;
};

struct Resolved {
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
};

Resolved& resolved() { return EngineLocal<Resolved>(); }

void NoteResolved(const std::string& fullPath) {
  Resolved& r = resolved();
  if (r.seen.insert(fullPath).second) r.paths.push_back(fullPath);
}

DataError At(const std::string& file, const YAML::Mark& mark, const std::string& reason) {
  DataError::Where where{file};
  if (!mark.is_null()) {
    where.line = mark.line + 1;
    where.column = mark.column + 1;
  }
  return DataError(where, reason);
}

}  // namespace

bool Read(const std::string& path, std::string& text, std::string& reason) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    reason = errno == ENOENT ? "no such file" : std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    reason = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    reason = "is a folder, not a file";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "is not a regular file (a pipe, socket or device)";
    return false;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::string("cannot read: ") + std::strerror(errno);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool Resolve(const std::string& root, const std::string& relativePath, std::string& fullPath, std::string& reason) {
  if (!AssetCache::IsSafeRelativePath(relativePath)) {
    reason = "paths are relative to the assets folder and may not contain '..'";
    return false;
  }
  fs::path full = fs::path(root) / relativePath;
  std::error_code ec;
  fs::path real = fs::canonical(full, ec);
  if (ec) {
    reason = "no such file";
    return false;
  }
  fs::path realRoot = fs::canonical(root, ec);
  fs::path inside = ec ? fs::path() : real.lexically_relative(realRoot);
  if (inside.empty() || *inside.begin() == "..") {
    reason = "leads outside the assets folder (through a symlink)";
    return false;
  }
  fullPath = full.string();
  NoteResolved(fullPath);
  return true;
}

const std::vector<std::string>& FilesResolved() { return resolved().paths; }

bool ReadUnder(const std::string& root, const std::string& relativePath, std::string& text, std::string& reason) {
  std::string full;
  return Resolve(root, relativePath, full, reason) && Read(full, text, reason);
}

YAML::Node ParseYaml(const std::string& text, const std::string& shownFile) {
  try {
    std::istringstream events(text);
    YAML::Parser parser(events);
    AliasBudget budget;
    parser.HandleNextDocument(budget);
  } catch (const AliasProblem& p) {
    throw At(shownFile, p.mark, p.reason);
  } catch (const YAML::Exception& e) {
    throw At(shownFile, e.mark, e.msg);
  }
  try {
    return YAML::Load(text);
  } catch (const YAML::Exception& e) {
    throw At(shownFile, e.mark, e.msg);
  }
}

}  // namespace cd::DataFile
