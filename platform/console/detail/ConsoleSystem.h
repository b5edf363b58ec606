#pragma once
// What the console keeps and how it opens: one per engine. Console.h is the
// way in; the view (ConsoleView.cpp) draws this state.

#include <array>
#include <cstdint>
#include <string>

#include "platform/console/Console.h"
#include "platform/console/detail/KeptRing.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cd {
class Component;
class FieldInfo;
class GameObject;
}  // namespace cd

namespace cd::console_detail {

inline constexpr std::size_t kKeptLogLines = 2000;
inline constexpr std::size_t kKeptEvents = 2000;
inline constexpr int kFrameSamples = 240;

class ConsoleSystem : public EngineSystem {
 public:
  ConsoleSystem();
  ~ConsoleSystem() override;

  void AfterUpdate() override;
  void EndFrame() override;
  // After the game's services, so a scene's last events are in before its frame ends.
  int order() const override { return 200; }

  void Open(ConsoleTab tab, bool checkEntryCode);
  void Close();
  bool SubmitEntryCode(std::string_view code);

  bool open = false;
  bool locked = false;
  bool wrongCode = false;
  ConsoleTab tab = ConsoleTab::Log;  // the tab shown
  // The display size the panel was last fitted to.
  float fittedWidth = 0;
  float fittedHeight = 0;

  KeptRing<Console::LogLine> log{kKeptLogLines};
  KeptRing<std::string> events{kKeptEvents};

  // Rings of the last frames, written at `next`.
  std::array<float, kFrameSamples> frameMillis{};
  int next = 0;
  int samples = 0;
  // Memory is read only while the console is open: asking the allocator walks
  // its free lists, which would cost a headless race a third of its frame time.
  // These rings start again at each opening, written at `memoryNext`.
  std::array<float, kFrameSamples> allocatedMiB{};
  std::array<float, kFrameSamples> allocatedChangeKiB{};
  int memoryNext = 0;
  int memorySamples = 0;
  std::uint64_t lastAllocated = 0;

  // View state that lives as long as the console.
  Ref<GameObject> selected;
  char logSearch[128] = {};
  char eventSearch[128] = {};
  unsigned logKinds = ~0u;
  char codeEntry[64] = {};
  char newCode[64] = {};
  std::string editError;

 private:
  void KeepMemorySample();
  void Keep(const std::string& message, LogType type);
  int logToken_ = 0;
  int overlayToken_ = 0;
};

/// The entry code in force: from the environment, else the settings' digest.
/// A plain code found in the settings is replaced there by its digest.
std::string StoredEntryCode(bool& fromEnvironment);

/// Draws the open console into the current ImGui frame.
void DrawConsole(ConsoleSystem& console);

/// Applies text typed into the inspector to a field, as the scene loader
/// would read it; "" on success, else why not.
std::string EditField(Component& component, const FieldInfo& field, const std::string& text);

}  // namespace cd::console_detail
