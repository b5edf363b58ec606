#pragma once
// Internal to the engine: enabling, disabling and destroying components with
// the callbacks a mainstream engine makes, and the error guard around every
// callback. Game code uses Instantiate and Destroy from Lifecycle.h.

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/core/Lifecycle.h"

namespace cd {
class Scene;
}

namespace cd {

/// Reports an error thrown by a callback: logs "Object/Component.callback: what"
/// as an exception and lets the loop go on.
void ReportCallbackError(const Component& component, const char* callback, const char* what);

/// Calls f, catching any error and reporting it against the component. Out
/// of memory is no error of the component: it ends the run (the game's top
/// level reports it).
template <class F>
void SafeCall(const Component& component, const char* callback, F&& f) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    ReportCallbackError(component, callback, e.what());
  } catch (...) {
    ReportCallbackError(component, callback, "unknown error");
  }
}

/// The engine's bookkeeping of component lifecycles. Game code does not call it.
class Lifecycle {
 public:
  static void Awaken(GameObject& root);
  static void RunAwake(Component& c);
  static void Enable(Component& c);
  static void Disable(Component& c);
  /// The object's activeInHierarchy changed to `active`.
  static void ActivityChanged(GameObject& go, bool active);
  /// OnDisable and OnDestroy for the subtree, then frees it.
  static void DestroyNow(GameObject& go);
  static void DestroyNow(Component& c);
  /// OnDisable and OnDestroy for every object of the scene (before it is freed).
  static void TearDown(Scene& scene);
  /// Components waiting for their Start, in the order they were enabled.
  static std::vector<Ref<Component>>& startQueue();
  /// The queue's partner: the frame's starts run from it while new ones queue,
  /// then the two swap back, so neither gives up its storage.
  static std::vector<Ref<Component>>& startingNow();
  static void RunStart(Component& c);
  /// Recomputes activeInHierarchy for a subtree built without callbacks.
  static void SettleActivity(GameObject& root);
  static void RequestDestroy(GameObject& go);
  static void RequestDestroy(Component& c);
};

}  // namespace cd
