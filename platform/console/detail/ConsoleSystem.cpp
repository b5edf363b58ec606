/*
 * Collects log lines, trace lines and frame statistics into fixed-size rings, and decides when the
 * panel is open or locked. The constructor hooks into Log, Trace and Overlay, so the rings fill
 * while the panel is closed too; the destructor takes the hooks out again. The Console functions
 * that list lines hand out pointers into the rings, good only until a slot is overwritten. Entry
 * codes come from StoredEntryCode(), whose flag tells whether a plain code or a digest came back,
 * and so how SubmitEntryCode() must compare it.
 */
#include "platform/console/detail/ConsoleSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/console/detail/EntryCode.h"
#include "platform/console/detail/Sha256.h"
#include "platform/core/ComponentType.h"
#include "platform/core/DataFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Settings.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/render/Overlay.h"

namespace cd::console_detail {
namespace {

// Above the HUD's canvases, so the panel is on top.
constexpr int kOverlayOrder = 1000;

// Trace lines and log messages of a race are mostly well below this.
constexpr std::size_t kUsualLineBytes = 128;

ConsoleSystem& System() { return Engine::Get().System<ConsoleSystem>(); }

bool ContainsIgnoringCase(std::string_view text, std::string_view search) {
  // std::search returns begin() for an empty search, which equals end() when the text is empty
  // too, so without this line an empty message would drop out of an unfiltered list.
  if (search.empty()) return true;
  auto it = std::search(text.begin(), text.end(), search.begin(), search.end(), [](char a, char b) {
    // tolower() takes the values of an unsigned char; a negative char, as bytes above 127 can be,
    // would be undefined behaviour.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

// Compares digests, so the time taken says nothing about how much matched.
bool SameText(std::string_view a, std::string_view b) {
  Digest da = Sha256(a), db = Sha256(b);
  unsigned diff = 0;
  // Both digests are 32 bytes whatever the lengths of the texts, and the loop has no early exit:
  // any differing byte leaves a bit set in diff.
  for (std::size_t i = 0; i < da.size(); ++i) diff |= static_cast<unsigned>(da[i] ^ db[i]);
  return diff == 0;
}

void Wipe(char* buffer, std::size_t size) {
  // volatile: the wipe of a buffer that is not read again must not be dropped.
  volatile char* p = buffer;
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// Values only: references are scene structure, edited in the scene files.
class ConsoleFieldReader : public FieldReader {
 public:
  std::string error;
  void Fail(const DataNode&, const std::string& reason) override {
    if (error.empty()) error = reason;
  }
  void ObjectRef(const DataNode&, std::function<void(GameObject*)>) override { error = kNoRefs; }
  void ComponentRef(const DataNode&, const std::string&, std::function<Component*(Object*)>,
                    std::function<void(Component*)>) override {
    error = kNoRefs;
  }
  std::shared_ptr<Asset> AssetPath(const DataNode&, std::type_index) override {
    error = kNoRefs;
    return nullptr;
  }

 private:
  static constexpr const char* kNoRefs = "references are changed in the scene files, not here";
};

}  // namespace

ConsoleSystem::ConsoleSystem() {
  // Room for a usual line in every slot now, so that lines kept during a race
  // reuse storage instead of allocating (a longer line grows its slot once).
  for (Console::LogLine& line : log.slots()) line.message.reserve(kUsualLineBytes);
  for (std::string& line : events.slots()) line.reserve(kUsualLineBytes);
  logToken_ =
      Log::Subscribe([this](const std::string& message, const std::string&, LogType type) { Keep(message, type); });
  Trace::SetListener([this](const std::string& line) { events.Add().assign(line); });
  overlayToken_ = Overlay::Add(
      [this](ImDrawList*) {
        if (open) DrawConsole(*this);
      },
      kOverlayOrder);
}

// The hooks capture `this`, so each must be gone before the object is; a log line after that would
// write into a dead ring.
ConsoleSystem::~ConsoleSystem() {
  Log::Unsubscribe(logToken_);
  Trace::SetListener({});
  Overlay::Remove(overlayToken_);
  Wipe(codeEntry, sizeof codeEntry);
  Wipe(newCode, sizeof newCode);
}

void ConsoleSystem::Keep(const std::string& message, LogType type) {
  // Add() may return the oldest line with its old contents, so all three fields are set here;
  // assign() can reuse the slot's storage.
  Console::LogLine& line = log.Add();
  line.type = type;
  line.frame = Time::frameCount();
  line.message.assign(message);
}

void ConsoleSystem::AfterUpdate() {
  // F1 for a developer at a keyboard; on a phone the debug widget opens it.
  if (Input::GetKeyDown(Key::F1)) {
    if (open) Close();
    else Open(tab, true);
  }
}

void ConsoleSystem::EndFrame() {
  frameMillis[next] = Time::unscaledDeltaTime() * 1000.0f;
  next = (next + 1) % kFrameSamples;
  samples = std::min(samples + 1, kFrameSamples);
  if (open) KeepMemorySample();
}

void ConsoleSystem::KeepMemorySample() {
  std::uint64_t allocated = SystemInfo::AllocatedBytesThisFrame();
  allocatedMiB[memoryNext] = static_cast<float>(static_cast<double>(allocated) / (1024.0 * 1024.0));
  // Signed, since a frame can free more than it allocates: from 3 MiB down to 2 MiB gives -1024.
  // The casts come before the subtraction because an unsigned difference would wrap.
  allocatedChangeKiB[memoryNext] =
      static_cast<float>((static_cast<double>(allocated) - static_cast<double>(lastAllocated)) / 1024.0);
  lastAllocated = allocated;
  memoryNext = (memoryNext + 1) % kFrameSamples;
  memorySamples = std::min(memorySamples + 1, kFrameSamples);
}

void ConsoleSystem::Open(ConsoleTab which, bool checkEntryCode) {
  tab = which;
  // A panel that is already open only changes its tab. The lock stays as it is, so opening again
  // with checkEntryCode false does not get past a waiting keypad.
  if (!open) {
    memoryNext = 0;
    memorySamples = 0;
    lastAllocated = SystemInfo::AllocatedBytes();
    bool fromEnvironment = false;
    locked = checkEntryCode && !StoredEntryCode(fromEnvironment).empty();
    wrongCode = false;
  }
  open = true;
}

void ConsoleSystem::Close() {
  open = false;
  locked = false;
  wrongCode = false;
  Wipe(codeEntry, sizeof codeEntry);
}

bool ConsoleSystem::SubmitEntryCode(std::string_view code) {
  if (!open || !locked) return false;
  bool fromEnvironment = false;
  std::string stored = StoredEntryCode(fromEnvironment);
  bool ok = fromEnvironment ? SameText(stored, code) : MatchesEntryCode(stored, code);
  locked = !ok;
  wrongCode = !ok;
  // Wiped only after the comparison, because the keypad passes codeEntry itself and `code` is then
  // a view of it.
  Wipe(codeEntry, sizeof codeEntry);
  return ok;
}

std::string StoredEntryCode(bool& fromEnvironment) {
  fromEnvironment = false;
  // An empty variable counts as unset and falls through to the settings.
  if (const char* env = std::getenv(Console::kEntryCodeVariable); env && *env) {
    fromEnvironment = true;
    return env;
  }
  std::string stored = Settings::GetString(Console::kEntryCodeSetting);
  if (!stored.empty() && !IsStoredEntryCode(stored)) {
    // Someone wrote the code itself into the settings file: keep only its digest.
    stored = StoreEntryCode(stored);
    Settings::SetString(Console::kEntryCodeSetting, stored);
  }
  return stored;
}

// Text that does not parse is reported before the field is touched; after that the reader collects
// the reason, and an empty one means success.
std::string EditField(Component& component, const FieldInfo& field, const std::string& text) {
  DataDocument doc;
  try {
    doc = DataFile::ParseYaml(text, "value");
  } catch (const DataError& e) {
    return "not a value: " + e.reason();
  }
  ConsoleFieldReader reader;
  field.Read(component, doc.root(), reader);
  return reader.error;
}

}  // namespace cd::console_detail

namespace cd {

// DrawConsole() casts an index into this list to ConsoleTab, so the order must follow the enum:
// index 7 is GameEvents.
const std::vector<std::string>& ConsoleTabNames() {
  static const std::vector<std::string> names = {"Log",    "Inspector", "Performance", "Settings",
                                                 "Screen", "Input",     "System",      "GameEvents"};
  return names;
}

namespace Console {

using console_detail::ConsoleSystem;
using console_detail::System;

void Install() { System(); }
// Looks the system up with FindSystem() instead of System(), which Install() calls to bring the
// console up, so that asking does not install it.
bool Installed() { return Engine::Current() && Engine::Current()->FindSystem<ConsoleSystem>(); }
void Open(ConsoleTab tab, bool checkEntryCode) { System().Open(tab, checkEntryCode); }
void Close() { System().Close(); }
bool IsOpen() { return Installed() && System().open; }
bool IsLocked() { return Installed() && System().open && System().locked; }
ConsoleTab tab() { return System().tab; }
bool SubmitEntryCode(std::string_view code) { return System().SubmitEntryCode(code); }

void SetEntryCode(std::string_view code) {
  if (code.empty()) {
    Settings::DeleteKey(kEntryCodeSetting);
  } else {
    Settings::SetString(kEntryCodeSetting, console_detail::StoreEntryCode(code));
  }
}

// Can stay true after SetEntryCode(""), because a code in the environment counts as well.
bool HasEntryCode() {
  bool fromEnvironment = false;
  return !console_detail::StoredEntryCode(fromEnvironment).empty();
}

std::vector<const LogLine*> LogLines(unsigned kinds, std::string_view search) {
  std::vector<const LogLine*> out;
  const auto& log = System().log;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const LogLine& line = log[i];
    // Bit n stands for the LogType of value n: kinds = 1u << 2 keeps just the lines whose type is
    // 2.
    if ((kinds & (1u << static_cast<unsigned>(line.type))) &&
        console_detail::ContainsIgnoringCase(line.message, search)) {
      out.push_back(&line);
    }
  }
  return out;
}

std::vector<const std::string*> GameEvents(std::string_view search) {
  std::vector<const std::string*> out;
  const auto& events = System().events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string& line = events[i];
    if (console_detail::ContainsIgnoringCase(line, search)) out.push_back(&line);
  }
  return out;
}

}  // namespace Console
}  // namespace cd
