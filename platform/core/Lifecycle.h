#pragma once
// Spawning and destroying objects and components. The engine's own
// bookkeeping of enables, starts and destroys is in detail/Lifecycle.h.

#include "platform/core/GameObject.h"

namespace cd {

/// Spawns a copy of a template object with its children and components. The
/// copy's fields are copied; references inside the copied subtree point to
/// the copies. The copy goes into parent's scene (or the active scene) and is
/// awoken at once when it is active.
GameObject* Instantiate(const GameObject& original);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        GameObject* parent = nullptr);

/// Destroys at the end of the frame (OnDisable, then OnDestroy). References
/// read as empty afterwards. Destroying twice, or nullptr, does nothing.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace cd
