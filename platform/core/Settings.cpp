#include "platform/core/Settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <variant>

#include "platform/core/DataFile.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/FileReplace.h"
#include "platform/core/Log.h"
#include "platform/core/Quoted.h"

// The file, one entry a line after a header, closed by "end" so that a copy
// cut short anywhere is recognised:
//
//   citydash settings 1
//   float "DebugWidgetPositionX" 120.5
//   int "level" 3
//   string "player name" "Ann \"the runner\""
//   end
//
// Keys and strings are quoted with \" \\ \n \r \t and \xHH escapes for the
// other control bytes; any other byte is written as is. Floats are written in
// the shortest form that reads back to the same bits (nan and inf included).

namespace cd::Settings {
namespace {

constexpr std::string_view kHeader = "citydash settings 1";
constexpr std::string_view kEnd = "end";
constexpr const char* kFileName = "settings.txt";
// A settings file is a few hundred bytes; one of a megabyte is not ours.
constexpr long long kMaxFileBytes = 1LL << 20;

using Value = std::variant<float, int, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// What this game changed since its last write: only these go onto the file
// as it is at the write, so another game's changes to other keys stay.
struct Change {
  std::optional<Value> value;    // none: deleted
  FloatBetter better = nullptr;  // a float that only ever improves
};

struct State {
  std::string folderOverride;
  Values values;
  std::map<std::string, Change, std::less<>> changes;
  bool loaded = false;
  bool dirty = false;
  // Set by a change, cleared by the end-of-frame write: a write that fails is
  // not retried every frame, only after the next change or an explicit Save.
  bool autosaveDue = false;
  // The file exists but could not be read or moved aside: writing would
  // destroy it, so nothing is written this run.
  bool writeBlocked = false;
};

State& state() { return EngineLocal<State>(); }

std::string ErrnoText(int error) { return std::strerror(error); }

// --- the file format ---------------------------------------------------------

std::string Serialize(const Values& values) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [key, value] : values) {
    if (const float* f = std::get_if<float>(&value)) {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, *f);
      out += "float ";
      AppendQuoted(out, key, ControlBytes::Hex);
      out += ' ';
      out.append(buf, r.ptr);
    } else if (const int* i = std::get_if<int>(&value)) {
      out += "int ";
      AppendQuoted(out, key, ControlBytes::Hex);
      out += ' ';
      out += std::to_string(*i);
    } else {
      out += "string ";
      AppendQuoted(out, key, ControlBytes::Hex);
      out += ' ';
      AppendQuoted(out, std::get<std::string>(value), ControlBytes::Hex);
    }
    out += '\n';
  }
  out += kEnd;
  out += '\n';
  return out;
}

struct ParseError {
  int line = 0;
  int column = 0;
  std::string reason;
};

// Reads one line of the file; positions are 1-based for the messages.
class LineReader {
 public:
  LineReader(std::string_view text, int line) : text_(text), line_(line) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  ParseError Error(std::string reason) const { return {line_, static_cast<int>(pos_) + 1, std::move(reason)}; }

  std::string_view Word() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ') ++pos_;
    return text_.substr(start, pos_ - start);
  }

  bool Space() {
    if (pos_ < text_.size() && text_[pos_] == ' ') {
      ++pos_;
      return true;
    }
    return false;
  }

  std::optional<std::string> Quoted(ParseError& error) {
    if (pos_ >= text_.size() || text_[pos_] != '"') {
      error = Error("expected a quoted text");
      return std::nullopt;
    }
    std::string reason;
    std::optional<std::string> out = ReadQuoted(text_, pos_, reason);
    if (!out) error = Error(reason);
    return out;
  }

  template <class T>
  std::optional<T> Number(ParseError& error) {
    std::string_view word = text_.substr(pos_);
    T value{};
    auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    if (r.ec != std::errc() || r.ptr != word.data() + word.size()) {
      error = Error("bad number '" + std::string(word) + "'");
      return std::nullopt;
    }
    pos_ = text_.size();
    return value;
  }

 private:
  std::string_view text_;
  int line_;
  std::size_t pos_ = 0;
};

std::optional<ParseError> ParseEntry(LineReader& in, Values& out) {
  ParseError error;
  ParseError typeError = in.Error("");
  std::string_view type = in.Word();
  if (type != "float" && type != "int" && type != "string") {
    typeError.reason = "unknown entry type '" + std::string(type) + "'";
    return typeError;
  }
  if (!in.Space()) return in.Error("expected a space");
  std::optional<std::string> key = in.Quoted(error);
  if (!key) return error;
  if (!in.Space()) return in.Error("expected a space");
  Value value;
  if (type == "float") {
    auto f = in.Number<float>(error);
    if (!f) return error;
    value = *f;
  } else if (type == "int") {
    auto i = in.Number<int>(error);
    if (!i) return error;
    value = *i;
  } else {
    auto s = in.Quoted(error);
    if (!s) return error;
    if (!in.AtEnd()) return in.Error("unexpected text after the value");
    value = std::move(*s);
  }
  out.insert_or_assign(std::move(*key), std::move(value));
  return std::nullopt;
}

std::optional<ParseError> Parse(std::string_view text, Values& out) {
  int line = 0;
  bool sawHeader = false;
  bool sawEnd = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return ParseError{line + 1, 1, "the last line is cut short"};
    std::string_view content = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    ++line;
    if (!sawHeader) {
      if (content != kHeader) return ParseError{line, 1, "expected the line '" + std::string(kHeader) + "'"};
      sawHeader = true;
      continue;
    }
    if (sawEnd) return ParseError{line, 1, "text after 'end'"};
    if (content == kEnd) {
      sawEnd = true;
      continue;
    }
    LineReader in(content, line);
    if (auto error = ParseEntry(in, out)) return error;
  }
  if (!sawHeader) return ParseError{1, 1, "the file is empty"};
  if (!sawEnd) return ParseError{line + 1, 1, "the file ends before 'end'"};
  return std::nullopt;
}

// --- files -------------------------------------------------------------------

// Moves a file that does not parse out of the way under a name no other file
// has, so that it is never overwritten and can be looked at later.
std::optional<std::string> SetAside(const std::string& path) {
  for (int n = 0; n < 1000; ++n) {
    // Appends rather than operator+ chains: g++ 12 misreports those with -Wrestrict.
    std::string target = path;
    target.append(".corrupt");
    if (n > 0) target.append(".").append(std::to_string(n));
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
#else
    // The browser's file system has no no-replace renames at all.
    errno = ENOSYS;
#endif
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without no-replace renames: check first, then rename.
      struct stat st;
      if (::stat(target.c_str(), &st) == 0) continue;
      if (::rename(path.c_str(), target.c_str()) == 0) return target;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

void Load() {
  State& s = state();
  s.loaded = true;
  s.values.clear();
  s.changes.clear();
  s.dirty = false;
  s.writeBlocked = false;
  const std::string path = FilePath();
  DataFolder::SweepTemps(Folder());

  // A pipe, a device or a huge file is refused as scene data is: opening
  // never blocks and nothing past the limit is read.
  std::string text, why;
  switch (DataFile::ReadFile(path, text, why, kMaxFileBytes)) {
    case DataFile::ReadStatus::Missing: return;
    case DataFile::ReadStatus::Refused:
      s.writeBlocked = true;
      Log::Warning("settings file '" + path + "' " + why +
                   "; starting with defaults, and the file is left as it is (nothing is saved this run)");
      return;
    case DataFile::ReadStatus::Ok: break;
  }
  Values values;
  if (auto bad = Parse(text, values)) {
    std::string where = path + ":" + std::to_string(bad->line) + ":" + std::to_string(bad->column) + ": " + bad->reason;
    std::optional<std::string> aside = SetAside(path);
    const int asideError = errno;
    if (aside) {
      Log::Warning("settings file " + where + "; moved aside to '" + *aside + "', starting with defaults");
    } else {
      s.writeBlocked = true;
      Log::Warning("settings file " + where + "; it could not be moved aside (" + ErrnoText(asideError) +
                   "), so it is left as it is and nothing is saved this run; starting with defaults");
    }
    return;
  }
  s.values = std::move(values);
}

State& Loaded() {
  State& s = state();
  if (!s.loaded) Load();
  return s;
}

// Writes the end-of-frame autosave while an engine runs, and whatever is
// still unsaved when the engine goes.
class SettingsSaver final : public EngineSystem {
 public:
  ~SettingsSaver() override {
    if (state().dirty) Save();
  }
  void EndFrame() override {
    State& s = state();
    if (!s.autosaveDue) return;
    s.autosaveDue = false;
    Save();
  }
};

// The entry of KEY among this game's changes, reset to a deletion for the
// caller to fill in; the next end of frame saves it.
Change& Changed(std::string_view key) {
  State& s = state();
  auto it = s.changes.find(key);
  if (it == s.changes.end()) it = s.changes.emplace(std::string(key), Change{}).first;
  it->second = Change{};
  s.dirty = true;
  s.autosaveDue = true;
  if (Engine* engine = Engine::Current()) engine->System<SettingsSaver>();
  return it->second;
}

template <class T>
const T* Find(std::string_view key) {
  State& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

template <class T>
void Store(std::string_view key, T value, FloatBetter better = nullptr) {
  State& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), Value(value));
  } else {
    it->second = value;
  }
  // Filled in place: g++ 12 under the sanitizers takes a moved variant here
  // for an uninitialised string and fails the build.
  Change& change = Changed(key);
  change.value.emplace(std::in_place_type<T>, std::move(value));
  change.better = better;
}

// This game's changes onto the entries of the file as it is now: a key it
// did not touch keeps what another game wrote there, and a float that only
// improves keeps the better of the two.
void Merge(Values& onFile, const std::map<std::string, Change, std::less<>>& changes) {
  for (const auto& [key, change] : changes) {
    if (!change.value) {
      onFile.erase(key);
      continue;
    }
    auto it = onFile.find(key);
    if (change.better && it != onFile.end()) {
      const float* stored = std::get_if<float>(&it->second);
      if (stored && !change.better(std::get<float>(*change.value), *stored)) continue;
    }
    onFile.insert_or_assign(key, *change.value);
  }
}

// The entries of the file as another game may have left it since this one
// read it; this game's own view when the file is gone bad in the meantime.
Values CurrentFile(const std::string& path, const Values& ours) {
  std::string text, why;
  switch (DataFile::ReadFile(path, text, why, kMaxFileBytes)) {
    case DataFile::ReadStatus::Missing: return {};
    case DataFile::ReadStatus::Refused: return ours;
    case DataFile::ReadStatus::Ok: break;
  }
  Values values;
  if (Parse(text, values)) return ours;
  return values;
}

}  // namespace

void SetFolder(std::string folder) {
  State& s = state();
  s.folderOverride = std::move(folder);
  s.loaded = false;
  s.values.clear();
  s.changes.clear();
  s.dirty = false;
  s.autosaveDue = false;
}

std::string Folder() {
  State& s = state();
  if (!s.folderOverride.empty()) return s.folderOverride;
  // XDG data folders must be absolute paths; a relative one is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/citydash";
  std::string home = HomeFolder();
  if (home.empty()) return "citydash-data";
  return home + "/.local/share/citydash";
}

std::string FilePath() { return Folder() + "/" + kFileName; }

void SetFloat(std::string_view key, float value) { Store(key, value); }
bool SetFloatIfBetter(std::string_view key, float value, FloatBetter better) {
  if (const float* stored = Find<float>(key); stored && !better(value, *stored)) return false;
  Store(key, value, better);
  return true;
}
float GetFloat(std::string_view key, float defaultValue) {
  const float* f = Find<float>(key);
  return f ? *f : defaultValue;
}

void SetInt(std::string_view key, int value) { Store(key, value); }
int GetInt(std::string_view key, int defaultValue) {
  const int* i = Find<int>(key);
  return i ? *i : defaultValue;
}

void SetString(std::string_view key, std::string_view value) { Store(key, std::string(value)); }
std::string GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* str = Find<std::string>(key);
  return str ? *str : std::string(defaultValue);
}

bool HasKey(std::string_view key) {
  State& s = Loaded();
  return s.values.find(key) != s.values.end();
}

void DeleteKey(std::string_view key) {
  State& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  Changed(key);
}

void DeleteAll() {
  State& s = Loaded();
  if (s.values.empty()) return;
  for (const auto& entry : s.values) Changed(entry.first);
  s.values.clear();
}

bool Save() {
  State& s = Loaded();
  if (!s.dirty) return true;
  const std::string folder = Folder();
  const std::string path = FilePath();
  // The warning at start said so, once; a write would destroy the file.
  if (s.writeBlocked) return false;
  std::string reason;
  if (!DataFolder::Make(folder, reason)) {
    Log::Error("settings not saved: " + reason);
    return false;
  }

  // Under the folder's lock, so that two games saving at once both keep
  // their changes: read the file as it is now, put this game's changes onto
  // it, write a complete new file beside it, make it durable, then swap it in
  // with one rename. Without the lock (a read-only folder) the write fails
  // and says why.
  DataFolder::Lock lock(folder);
  Values merged = CurrentFile(path, s.values);
  Merge(merged, s.changes);
  switch (ReplaceFile(path, DataFolder::TempPath(path), Serialize(merged), DataFolder::kFileMode, reason)) {
    case ReplaceResult::Failed: Log::Error("settings not saved: " + reason); return false;
    case ReplaceResult::FolderNotFlushed: Log::Warning("settings: " + reason); break;
    case ReplaceResult::Done: break;
  }
  s.values = std::move(merged);
  s.changes.clear();
  s.dirty = false;
  return true;
}

}  // namespace cd::Settings
