// The data folder in the browser: /data is IndexedDB's (IDBFS), read in by the
// page before the game starts. Each save lands in memory whole (ReplaceFile
// renames a finished file over the old one), and is then written out to
// IndexedDB by the page, in one transaction per sync, so a reload finds the
// old file or the new one. A storage failure is logged once by the page and
// the game goes on with what it has in memory.

#include <emscripten.h>

#include <string>

#include "platform/core/FileReplace.h"

namespace cd::web {
namespace {

// clang-format off
EM_JS(void, cd_page_saved, (), {
  Module.citydashSaved();
});
// clang-format on

void Saved(const std::string&) { cd_page_saved(); }

// Before main: every save from the first one on is written out.
[[maybe_unused]] const bool g_installed = [] {
  SetFileReplacedHook(Saved);
  return true;
}();

}  // namespace
}  // namespace cd::web
