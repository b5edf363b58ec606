#pragma once
// Test-only components for the core tests. Recorder writes every callback it
// receives to one journal shared by all recorders, as "Object.Callback", so a
// test can compare the whole order of a frame against a golden list.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Routine.h"

namespace cd::test {

std::vector<std::string>& Journal();
/// The journal entries that start with prefix (an object's name and a dot, say).
std::vector<std::string> JournalOf(const std::string& prefix);

class Recorder : public Component {
  CD_COMPONENT(Recorder)
 public:
  float speed = 0;
  Ref<GameObject> target;
  Ref<Recorder> peer;
  /// Runs inside Update when set (tests plug behaviour in here).
  std::function<void(Recorder&)> onUpdate;
  /// Starts the frame-order routine from Start.
  bool routineFromStart = false;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override;
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override;
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const std::string& what) const;
  /// Waits a frame, then the end of that frame, noting each resumption.
  Routine FrameOrderRoutine();
};

/// Throws from the callbacks named in `failIn` (comma-separated).
class Thrower : public Component {
  CD_COMPONENT(Thrower)
 public:
  std::string failIn;
  void Awake() override { MaybeThrow("Awake"); }
  void Start() override { MaybeThrow("Start"); }
  void Update() override { MaybeThrow("Update"); }
  void LateUpdate() override { MaybeThrow("LateUpdate"); }

 private:
  void MaybeThrow(const std::string& callback) const;
};

}  // namespace cd::test
