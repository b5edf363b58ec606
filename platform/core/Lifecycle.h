#pragma once
// Creating, enabling, disabling and destroying objects and components, with
// the callbacks a mainstream engine makes; and the error guard around every
// callback.

#include <exception>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace cd {
class Scene;
}

namespace cd {

/// Spawns a copy of a template object with its children and components. The
/// copy's fields are copied; references inside the copied subtree point to
/// the copies. The copy goes into parent's scene (or the active scene) and is
/// awoken at once when it is active.
GameObject* Instantiate(const GameObject& original);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, GameObject* parent = nullptr);

/// Destroys at the end of the frame (OnDisable, then OnDestroy). References
/// read as empty afterwards. Destroying twice, or nullptr, does nothing.
void Destroy(GameObject* object);
void Destroy(Component* component);

/// Reports an error thrown by a callback: logs "Object/Component.callback: what"
/// as an exception and lets the loop go on.
void ReportCallbackError(const Component& component, const char* callback, const char* what);

/// Calls f, catching any error and reporting it against the component.
template <class F>
void SafeCall(const Component& component, const char* callback, F&& f) {
  try {
    f();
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
  static void RunStart(Component& c);
  /// Recomputes activeInHierarchy for a subtree built without callbacks.
  static void SettleActivity(GameObject& root);
  static void RequestDestroy(GameObject& go);
  static void RequestDestroy(Component& c);
};

}  // namespace cd
