#include "app/App.h"

#include <cstdio>

namespace cd::app {

int Run(int, char**) {
  std::puts("citydash");
  return 0;
}

}  // namespace cd::app
