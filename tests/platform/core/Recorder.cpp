/*
 * Gives the tests components whose callbacks leave a trace or fail on demand. A Recorder appends
 * "object.callback" lines to one journal shared by all objects, so the order across objects can be
 * compared. That journal outlives a single test and has to be cleared before the next one reads
 * it.
 */
#include "tests/platform/core/Recorder.h"

#include <stdexcept>

#include "platform/core/GameObject.h"

namespace cd::test {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

std::vector<std::string> JournalOf(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : Journal()) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

CD_REGISTER_COMPONENT(Recorder)
void Recorder::Describe(TypeBuilder<Recorder>& t) {
  t.Field("speed", &Recorder::speed)
      .Field("target", &Recorder::target)
      .Field("peer", &Recorder::peer)
      .Field("routineFromStart", &Recorder::routineFromStart);
}

void Recorder::Note(const std::string& what) const { Journal().push_back(gameObject()->name() + "." + what); }

void Recorder::Start() {
  Note("Start");
  // The routine runs to its first wait inside this call, so "Start" must be noted first.
  if (routineFromStart) StartRoutine(FrameOrderRoutine());
}

void Recorder::Update() {
  Note("Update");
  // The hook runs after the note, so the line is there even if the hook throws.
  if (onUpdate) onUpdate(*this);
}

Routine Recorder::FrameOrderRoutine() {
  Note("RoutineStarted");
  co_await WaitForNextFrame{};
  Note("RoutineNextFrame");
  co_await WaitForEndOfFrame{};
  Note("RoutineEndOfFrame");
}

CD_REGISTER_COMPONENT(Thrower)
void Thrower::Describe(TypeBuilder<Thrower>& t) { t.Field("failIn", &Thrower::failIn); }

// Commas around both sides make whole names match: "Update" is not found in ",LateUpdate,". A
// space after a comma in the list would prevent a match.
void Thrower::MaybeThrow(const std::string& callback) const {
  std::string list = "," + failIn + ",";
  if (list.find("," + callback + ",") != std::string::npos) throw std::runtime_error("boom in " + callback);
}

}  // namespace cd::test
