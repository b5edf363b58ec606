// Race recordings are files players pass around: any bytes read as a
// recording or as one line's reason, never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/RaceRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // The corpus was made by another build: its game line is put right, so
  // that the fuzzer gets past the version check to the fields after it.
  for (std::string_view format : {cd::replay::kFormatLine, cd::replay::kCheckpointFormatLine}) {
    const std::string head = std::string(format) + "\ngame \"";
    if (!text.starts_with(head)) continue;
    std::size_t end = text.find('"', head.size());
    if (end != std::string::npos) text.replace(head.size(), end - head.size(), cd::replay::CurrentGame());
  }
  std::string reason;
  if (auto recording = cd::replay::Parse(text, "fuzz.cdreplay", reason)) {
    // What was read writes and reads back.
    if (!cd::replay::Parse(cd::replay::Format(*recording), "again.cdreplay", reason)) __builtin_trap();
  } else if (reason.empty() || reason.find('\n') != std::string::npos) {
    __builtin_trap();
  }
  cd::replay::ReadSettingsText(text);
  return 0;
}
