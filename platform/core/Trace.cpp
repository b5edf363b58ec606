#include "platform/core/Trace.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/core/EngineLocal.h"
#include "platform/core/Quoted.h"

namespace cd::Trace {
namespace {

// Room for a usual event line from the start, so the first long one of a race
// does not grow the line buffer in a race frame.
constexpr std::size_t kUsualLineBytes = 256;

struct State {
  State() { line.reserve(kUsualLineBytes); }
  std::FILE* file = nullptr;
  bool memory = false;
  std::vector<std::string> lines;
  long long frame = 0;
  // One line is built at a time; keeping its storage lets a traced frame
  // write its events without touching the heap.
  std::string line;
  Listener listener;

  ~State() {
    if (file) std::fclose(file);
  }
};

State& state() { return EngineLocal<State>(); }

void AppendQuote(std::string& out, std::string_view text) { AppendQuoted(out, text, ControlBytes::Json); }

void AppendNumber(std::string& out, float v) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%.5g", static_cast<double>(v));
  out.append(buf, static_cast<std::size_t>(std::max(0, std::min(n, static_cast<int>(sizeof buf) - 1))));
}

// Starts a line: the frame and the event; the caller appends its fields, each
// led by a comma, and ends it with End.
std::string& Begin(State& s, std::string_view event) {
  std::string& line = s.line;
  line.clear();
  char frame[24];
  int n = std::snprintf(frame, sizeof frame, "%lld", s.frame);
  line += "{\"f\":";
  line.append(frame, static_cast<std::size_t>(n));
  line += ",\"ev\":";
  AppendQuote(line, event);
  return line;
}

// The events are made when a trace is written or someone listens.
bool Wanted() { return Enabled() || static_cast<bool>(state().listener); }

// heard: whether the listener hears it; log lines it has from the log itself,
// and positions are too many.
void End(State& s, bool heard = true) {
  std::string& line = s.line;
  line += "}";
  if (heard && s.listener) s.listener(line);
  if (s.memory) s.lines.push_back(line);
  if (s.file) {
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), s.file);
  }
}

// Starts a line with the object name every object event leads with.
std::string& BeginObjectEvent(State& s, std::string_view event, std::string_view object) {
  std::string& line = Begin(s, event);
  line += ",\"obj\":";
  AppendQuote(line, object);
  return line;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuote(out, text);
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

void SetListener(Listener listener) { state().listener = std::move(listener); }

void SetFrame(long long frame) { state().frame = frame; }

void Log(std::string_view kind, std::string_view message) {
  if (!Enabled()) return;
  State& s = state();
  std::string& line = Begin(s, "log");
  line += ",\"kind\":";
  AppendQuote(line, kind);
  line += ",\"msg\":";
  AppendQuote(line, message);
  End(s, false);
}

void SceneLoaded(std::string_view name) {
  if (!Wanted()) return;
  State& s = state();
  std::string& line = Begin(s, "scene");
  line += ",\"name\":";
  AppendQuote(line, name);
  End(s);
}

void Activation(std::string_view object, bool active) {
  if (!Wanted()) return;
  State& s = state();
  BeginObjectEvent(s, "active", object) += active ? ",\"value\":true" : ",\"value\":false";
  End(s);
}

void AnimatorTrigger(std::string_view object, std::string_view param) {
  if (!Wanted()) return;
  State& s = state();
  std::string& line = BeginObjectEvent(s, "trigger", object);
  line += ",\"param\":";
  AppendQuote(line, param);
  End(s);
}

void AnimatorBool(std::string_view object, std::string_view param, bool value) {
  if (!Wanted()) return;
  State& s = state();
  std::string& line = BeginObjectEvent(s, "bool", object);
  line += ",\"param\":";
  AppendQuote(line, param);
  line += value ? ",\"value\":true" : ",\"value\":false";
  End(s);
}

void Position(std::string_view object, Vector3 p) {
  if (!Enabled()) return;
  State& s = state();
  std::string& line = BeginObjectEvent(s, "pos", object);
  line += ",\"p\":[";
  AppendNumber(line, p.x);
  line += ",";
  AppendNumber(line, p.y);
  line += ",";
  AppendNumber(line, p.z);
  line += "]";
  End(s, false);
}

void Custom(std::string_view event, std::string_view fields) {
  if (!Wanted()) return;
  State& s = state();
  std::string& line = Begin(s, event);
  if (!fields.empty()) {
    line += ",";
    line += fields;
  }
  End(s);
}

}  // namespace cd::Trace
