/*
 * Keeps the flag in an engine-local State that starts from Default(), which NDEBUG settles at
 * compile time.
 */
#include "debugpanel/DeveloperMode.h"

#include "platform/core/EngineLocal.h"

namespace DeveloperMode {
namespace {

struct State {
  bool on = Default();
};

}  // namespace

bool Default() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

bool On() { return cd::EngineLocal<State>().on; }

void Set(bool on) { cd::EngineLocal<State>().on = on; }

}  // namespace DeveloperMode
