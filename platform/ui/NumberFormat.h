#pragma once

#include <cstdio>
#include <string>

namespace cd {

/// A float in the general number format: up to 7 significant digits, no
/// trailing zeros (0.5 is "0.5", 0.3f is "0.3").
inline std::string FormatGeneral(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  return buf;
}

}  // namespace cd
