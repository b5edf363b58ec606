#include "platform/core/MainLoop.h"

// The browser's loop is platform/web/MainLoop.cpp.
#ifndef __EMSCRIPTEN__

namespace cd {

int RunMainLoop(MainLoopSteps steps) {
  while (steps.frame()) {
  }
  return steps.finish();
}

}  // namespace cd

#endif
