#include "platform/core/Errors.h"

#include "platform/core/Quoted.h"

namespace cd {

// The base is initialised before the members, so Format reads `where` before it is moved from.
DataError::DataError(Where where, const std::string& reason)
    : EngineError(Format(where, reason)), where_(std::move(where)), reason_(reason) {}

std::string DataError::Format(const Where& w, const std::string& reason) {
  // Appends rather than operator+ chains: g++ 12 misreports those with -Wrestrict.
  std::string out;
  out.append(w.file.empty() ? std::string_view("<data>") : std::string_view(w.file));
  if (w.line > 0) {
    out.append(":").append(std::to_string(w.line));
    out.append(":").append(std::to_string(w.column > 0 ? w.column : 1));
  }
  out.append(":");
  if (!w.object.empty()) out.append(" object '").append(w.object).append("',");
  if (!w.component.empty()) out.append(" component '").append(w.component).append("',");
  if (!w.field.empty()) out.append(" field '").append(w.field).append("',");
  out.append(" ").append(reason);
  // Names and tokens come from the file: a NUL or a megabyte of junk in one
  // would cut or flood the message.
  return Printable(out);
}

}  // namespace cd
