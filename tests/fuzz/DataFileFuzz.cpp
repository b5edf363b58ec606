// The block YAML reader held to libyaml on any text: either it gives up, or
// libyaml reads the text too and builds the very same tree, marks included.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/detail/BlockYaml.h"
#include "tests/support/DataTreeDiff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<cd::DataDocument> block = cd::detail::ReadBlockYaml(text);
  if (!block) return 0;
  std::string difference;
  try {
    cd::DataDocument full = cd::detail::ReadYamlWithLibyaml(text, "fuzz.yaml");
    difference = cd::test::FirstDifference(block->root(), full.root());
  } catch (const cd::DataError& e) {
    difference = std::string("libyaml refuses it: ") + e.what();
  }
  if (!difference.empty()) {
    std::fprintf(stderr, "the block reader and libyaml differ: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
