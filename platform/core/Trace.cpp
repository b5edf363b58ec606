#include "platform/core/Trace.h"

#include <cstdio>
#include <memory>

#include "platform/core/EngineLocal.h"
#include "platform/core/detail/Quoted.h"

namespace cd::Trace {
namespace {

struct State {
  std::FILE* file = nullptr;
  bool memory = false;
  std::vector<std::string> lines;
  long long frame = 0;

  ~State() {
    if (file) std::fclose(file);
  }
};

State& state() { return EngineLocal<State>(); }

void Emit(std::string_view event, std::string_view fields) {
  State& s = state();
  if (!s.file && !s.memory) return;
  std::string line = "{\"f\":" + std::to_string(s.frame) + ",\"ev\":" + Quote(event);
  if (!fields.empty()) {
    line += ",";
    line += fields;
  }
  line += "}";
  if (s.memory) s.lines.push_back(line);
  if (s.file) {
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), s.file);
  }
}

std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5g", static_cast<double>(v));
  return buf;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out;
  detail::AppendQuoted(out, text, detail::ControlBytes::Json);
  return out;
}

bool Open(const std::string& path, std::string* error) {
  Close();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write trace file '" + path + "'";
    return false;
  }
  state().file = f;
  return true;
}

void Close() {
  State& s = state();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.memory = false;
  s.lines.clear();
}

bool Enabled() { return state().file || state().memory; }

void CaptureInMemory() {
  Close();
  state().memory = true;
}

const std::vector<std::string>& Lines() { return state().lines; }

void SetFrame(long long frame) { state().frame = frame; }

void Log(std::string_view kind, std::string_view message) {
  if (!Enabled()) return;
  Emit("log", "\"kind\":" + Quote(kind) + ",\"msg\":" + Quote(message));
}

void SceneLoaded(std::string_view name) {
  if (!Enabled()) return;
  Emit("scene", "\"name\":" + Quote(name));
}

void Activation(std::string_view object, bool active) {
  if (!Enabled()) return;
  Emit("active", "\"obj\":" + Quote(object) + ",\"value\":" + (active ? "true" : "false"));
}

void AnimatorTrigger(std::string_view object, std::string_view param) {
  if (!Enabled()) return;
  Emit("trigger", "\"obj\":" + Quote(object) + ",\"param\":" + Quote(param));
}

void AnimatorBool(std::string_view object, std::string_view param, bool value) {
  if (!Enabled()) return;
  Emit("bool", "\"obj\":" + Quote(object) + ",\"param\":" + Quote(param) + ",\"value\":" + (value ? "true" : "false"));
}

void Position(std::string_view object, Vector3 p) {
  if (!Enabled()) return;
  Emit("pos", "\"obj\":" + Quote(object) + ",\"p\":[" + Number(p.x) + "," + Number(p.y) + "," + Number(p.z) + "]");
}

void Custom(std::string_view event, std::string_view fields) {
  if (!Enabled()) return;
  Emit(event, fields);
}

}  // namespace cd::Trace
