#include "platform/core/Log.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineLocal.h"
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

// What one delivery copies: the subscribers as they were when it began, and
// the message as strings for the handlers. Kept between deliveries, one per
// nesting depth (a handler may log), so a logged line reuses their storage.
struct Delivery {
  std::vector<Subscriber> subscribers;
  std::string message;
  std::string stackTrace;
};

struct State {
  std::vector<Subscriber> subscribers;
  std::vector<std::unique_ptr<Delivery>> deliveries;
  std::size_t depth = 0;
  int nextToken = 1;
  bool echo = true;
  bool echoDebug = false;
  std::unordered_map<std::string, long long> exceptionCounts;  // by whole line
  long long exceptions = 0;
};

// Strips trailing zeros: 100 becomes 10, then 1, and passes; 20 stops at 2 and fails.
bool IsPowerOfTen(long long n) {
  while (n >= 10 && n % 10 == 0) n /= 10;
  return n == 1;
}

State& state() { return EngineLocal<State>(); }

// `echo`: whether standard error shows the line, `suffix` what it adds there.
void Deliver(LogType type, std::string_view message, std::string_view stackTrace, bool echo, std::string_view suffix) {
  State& s = state();
  if (echo && s.echo) {
    if (type == LogType::Log) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    } else {
      std::fprintf(stderr, "%s: %.*s%.*s\n", LogTypeName(type), static_cast<int>(message.size()), message.data(),
                   static_cast<int>(suffix.size()), suffix.data());
    }
  }
  Trace::Log(LogTypeName(type), message);
  // Copy so that a handler may subscribe or unsubscribe while we deliver.
  if (s.depth == s.deliveries.size()) s.deliveries.push_back(std::make_unique<Delivery>());
  Delivery& d = *s.deliveries[s.depth];
  d.subscribers.assign(s.subscribers.begin(), s.subscribers.end());
  d.message.assign(message);
  d.stackTrace.assign(stackTrace);
  ++s.depth;
  struct Leave {
    State& s;
    // The copies go at once: a handler that unsubscribed may be gone soon.
    ~Leave() { s.deliveries[--s.depth]->subscribers.clear(); }
  } leave{s};
  for (const Subscriber& sub : d.subscribers) sub.handler(d.message, d.stackTrace, type);
}

}  // namespace

void Write(LogType type, std::string_view message, std::string_view stackTrace) {
  Deliver(type, message, stackTrace, true, {});
}

void Info(std::string_view message) { Write(LogType::Log, message); }
void Debug(std::string_view message) { Deliver(LogType::Log, message, {}, state().echoDebug, {}); }
void Warning(std::string_view message) { Write(LogType::Warning, message); }
void Error(std::string_view message) { Write(LogType::Error, message); }
void Assert(std::string_view message) { Write(LogType::Assert, message); }
void Exception(std::string_view message, std::string_view context) {
  std::string line(context);
  if (!line.empty()) line += ": ";
  line += message;
  State& s = state();
  ++s.exceptions;
  long long seen = ++s.exceptionCounts[line];
  bool echo = IsPowerOfTen(seen);
  std::string suffix = seen > 1 ? " (" + std::to_string(seen) + " times so far)" : std::string();
  Deliver(LogType::Exception, line, context, echo, suffix);
}

long long CallbackErrorCount() { return state().exceptions; }
std::size_t DistinctCallbackErrors() { return state().exceptionCounts.size(); }
void ResetCallbackErrors() {
  state().exceptionCounts.clear();
  state().exceptions = 0;
}

int Subscribe(Handler handler) {
  State& s = state();
  int token = s.nextToken++;
  s.subscribers.push_back({token, std::move(handler)});
  // The deliveries' copies get room for the new list now (subscribers come as
  // scenes load), not in the next frame that logs; not those being delivered.
  for (std::size_t depth = s.depth; depth < s.deliveries.size(); ++depth) {
    s.deliveries[depth]->subscribers.reserve(s.subscribers.size());
  }
  return token;
}

// An unknown token changes nothing. A handler removed during a delivery may still receive that
// message, since Deliver walks a copy of the list.
void Unsubscribe(int token) {
  auto& subs = state().subscribers;
  std::erase_if(subs, [token](const Subscriber& sub) { return sub.token == token; });
}

void SetEchoToStderr(bool echo) { state().echo = echo; }
void SetEchoDebug(bool echo) { state().echoDebug = echo; }
bool EchoToStderr() { return state().echo; }

}  // namespace Log
}  // namespace cd
