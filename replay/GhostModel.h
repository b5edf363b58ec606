#pragma once
// The ghost's body: a see-through copy of a runner's model made of plain
// render objects (no collider, body, trigger, animator or script), posed from
// the runner's animator controller at a recorded state and clip time.
//
// The copy is taken from a blueprint of the model read while it stands in its
// bind pose (at the scene's load), so a ghost built later in the race is not
// born in whatever pose the runner had then.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "replay/GhostPlayback.h"

namespace cd {
class AnimatorController;
class GameObject;
class Material;
class MeshRenderer;
class Scene;
}  // namespace cd

namespace cd::replay {

class GhostModel {
 public:
  /// What the copy is made of: the model's active objects in depth-first
  /// order with their local placements and visible meshes.
  struct Blueprint {
    struct Visual {
      std::string mesh;
      bool visible = true;
      std::vector<std::shared_ptr<Material>> materials;
    };
    struct Part {
      std::string name;
      int parent = -1;  // index of an earlier part; -1 for the model itself
      Vector3 position;
      Quaternion rotation;
      Vector3 scale = Vector3::one();
      std::vector<Visual> visuals;
    };
    std::vector<Part> parts;

    /// Reads `model` and its active descendants; `model`'s own placement is
    /// taken relative to its parent (the runner the track follows).
    static Blueprint Of(const GameObject& model);
  };

  /// Builds the copy in `scene` under a new root object named "Ghost", every
  /// material turned into a fading one at `opacity` (0..1). The controller
  /// gives the bones' names and clips; it may be null (the ghost then holds
  /// its bind pose).
  GhostModel(Scene& scene, const Blueprint& blueprint, std::shared_ptr<const AnimatorController> controller,
             const std::vector<std::string>& stateNames, float opacity);
  GhostModel(const GhostModel&) = delete;
  GhostModel& operator=(const GhostModel&) = delete;

  /// The root object (empty once its scene is gone).
  GameObject* root() const { return root_.get(); }
  /// Places the root and poses the bones.
  void Show(const GhostFrame& frame);
  /// Hides or shows every part without switching objects off, so that the
  /// trace (which hears activations) is the same with and without a ghost.
  void SetVisible(bool visible);
  bool visible() const { return visible_; }
  /// How see-through every part is: 0 invisible .. 1 solid.
  void SetOpacity(float opacity);

 private:
  struct Bone {
    Ref<GameObject> object;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  struct Part {
    Ref<MeshRenderer> renderer;
    bool visible = true;  // as the model had it
  };

  void Pose(int state, float normalizedTime);

  Ref<GameObject> root_;
  std::shared_ptr<const AnimatorController> controller_;
  std::vector<int> controllerState_;  // per track state: the controller's state index or -1
  std::vector<Bone> bones_;           // parallel to the controller's bone names
  std::vector<Part> parts_;
  std::vector<std::shared_ptr<Material>> materials_;  // the faded copies the parts share
  bool visible_ = true;
};

}  // namespace cd::replay
