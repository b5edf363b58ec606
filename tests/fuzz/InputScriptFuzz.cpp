// Input scripts come from the command line: any text parses to a script or
// to errors, never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> errors;
  auto script =
      cd::ScriptedInput::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt", errors);
  if (script) {
    // Play it through: delivery walks what the parser built.
    std::vector<cd::InputEvent> out;
    for (long long frame = 0; frame < 64 && !script->finished(); ++frame) script->Poll(frame, frame / 60.0, out);
  }
  return 0;
}
