/*
 * Keeps a list of the live cameras, filled by the constructor and thinned by the destructor, so
 * that the main camera is found without walking the scene. Projection to screen pixels works from
 * the object's position and rotation, the vertical field of view and the current screen size.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentType.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/GameObject.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Screen.h"

namespace cd {
namespace {

std::vector<Camera*>& registry() {
  struct Live {
    std::vector<Camera*> all;
  };
  return EngineLocal<Live>().all;
}

}  // namespace

CD_REGISTER_COMPONENT(Camera)

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("background", &Camera::background);
}

Camera::Camera() { registry().push_back(this); }

Camera::~Camera() {
  // Kept in creation order (a scene has a handful of cameras), so that "the
  // first" main camera is the oldest one.
  auto& all = registry();
  // Relies on the constructor having added this camera, as erase needs an element that exists.
  all.erase(std::find(all.begin(), all.end(), this));
}

Camera* Camera::main() {
  for (Camera* c : registry()) {
    if (c->isActiveAndEnabled() && !c->destroyRequested() && c->gameObject()->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

float Camera::aspect() const {
  int h = Screen::height();
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const GameObject* go = gameObject();
  Vector3 local = Quaternion::Inverse(go->rotation()) * (world - go->position());
  float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  // In the camera's own plane the division below would blow up, so x and y are 0 there.
  if (std::fabs(local.z) < 1e-6f || tanHalf <= 0) return {0, 0, local.z};
  // At 60 degrees tanHalf is about 0.577, so local y 5.77 at z 10 gives 1, the top edge. A
  // negative z flips both signs, so check z before using x and y.
  float ndcY = local.y / (local.z * tanHalf);
  float ndcX = local.x / (local.z * tanHalf * aspect());
  return {(ndcX * 0.5f + 0.5f) * static_cast<float>(Screen::width()),
          (ndcY * 0.5f + 0.5f) * static_cast<float>(Screen::height()), local.z};
}

}  // namespace cd
