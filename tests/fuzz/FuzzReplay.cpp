// Runs a fuzz target over files and folders (its corpus) without libFuzzer,
// so that every normal build replays the corpus as a test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Defined by the fuzz target that is linked with this main.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Returns 1 for an unreadable file and 0 otherwise, so the caller can add up failures. The
// target's result is not used; a bad input shows itself by ending the process.
int Feed(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return 1;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(p, ec)) {
        if (!entry.is_regular_file()) continue;
        failures += Feed(entry.path());
        ++inputs;
      }
    } else {
      // A path that does not exist also comes here and counts as a failed input.
      failures += Feed(p);
      ++inputs;
    }
  }
  std::printf("replayed %d inputs\n", inputs);
  // No inputs is a failure too, so an empty corpus folder cannot pass unnoticed.
  return failures == 0 && inputs > 0 ? 0 : 1;
}
