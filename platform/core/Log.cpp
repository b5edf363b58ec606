#include "platform/core/Log.h"

#include <cstdio>
#include <vector>

#include "platform/core/Trace.h"

namespace cd {

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "log";
    case LogType::Exception: return "exception";
  }
  return "log";
}

namespace Log {
namespace {

struct Subscriber {
  int token;
  Handler handler;
};

struct State {
  std::vector<Subscriber> subscribers;
  int nextToken = 1;
  bool echo = true;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void Write(LogType type, std::string_view message, std::string_view stackTrace) {
  State& s = state();
  if (s.echo) {
    if (type == LogType::Log) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    } else {
      std::fprintf(stderr, "%s: %.*s\n", LogTypeName(type), static_cast<int>(message.size()), message.data());
    }
  }
  Trace::Log(LogTypeName(type), message);
  // Copy so that a handler may subscribe or unsubscribe while we deliver.
  std::vector<Subscriber> subscribers = s.subscribers;
  std::string msg(message);
  std::string stack(stackTrace);
  for (const Subscriber& sub : subscribers) sub.handler(msg, stack, type);
}

void Info(std::string_view message) { Write(LogType::Log, message); }
void Warning(std::string_view message) { Write(LogType::Warning, message); }
void Error(std::string_view message) { Write(LogType::Error, message); }
void Assert(std::string_view message) { Write(LogType::Assert, message); }
void Exception(std::string_view message, std::string_view context) {
  std::string line(context);
  if (!line.empty()) line += ": ";
  line += message;
  Write(LogType::Exception, line, context);
}

int Subscribe(Handler handler) {
  State& s = state();
  int token = s.nextToken++;
  s.subscribers.push_back({token, std::move(handler)});
  return token;
}

void Unsubscribe(int token) {
  auto& subs = state().subscribers;
  std::erase_if(subs, [token](const Subscriber& sub) { return sub.token == token; });
}

void SetEchoToStderr(bool echo) { state().echo = echo; }
bool EchoToStderr() { return state().echo; }

}  // namespace Log
}  // namespace cd
