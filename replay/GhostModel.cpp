/*
 * Builds a see-through copy of a model and poses it from recorded frames. Blueprint::Of flattens
 * the model's tree into a list of parts, from which the constructor makes new objects under a root
 * of its own, with faded material copies. It also looks up the controller's states and bones,
 * keeping each found bone's bind pose. After that, Show places the root and Pose sets the bones
 * from the clip, while SetVisible and SetOpacity work on the renderers and materials remembered at
 * construction.
 */
#include "replay/GhostModel.h"

#include <algorithm>
#include <map>

#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace cd::replay {
namespace {

// Appends go and then its active children, depth first, so a parent's index is lower than its
// children's; the constructor relies on that. An inactive child is left out with everything below
// it, but the model's own active flag is not looked at.
void ReadPart(const GameObject& go, int parent, GhostModel::Blueprint& out) {
  GhostModel::Blueprint::Part part;
  part.name = go.name();
  part.parent = parent;
  part.position = go.localPosition();
  part.rotation = go.localRotation();
  part.scale = go.localScale();
  for (MeshRenderer* r : go.GetComponents<MeshRenderer>()) {
    // A disabled renderer is dropped, while an enabled one with visible off is kept along with
    // that flag.
    if (!r->enabled()) continue;
    part.visuals.push_back({r->mesh, r->visible, r->sharedMaterials()});
  }
  out.parts.push_back(std::move(part));
  // Taken before the recursion, which appends further parts and would shift what size() - 1 means.
  const int self = static_cast<int>(out.parts.size()) - 1;
  for (const GameObject* child : go.children()) {
    if (child->activeSelf()) ReadPart(*child, self, out);
  }
}

// One see-through copy per material of the model, shared by its parts; the
// model's own materials are left as they are.
class FadedMaterials {
 public:
  explicit FadedMaterials(float opacity) : opacity_(std::clamp(opacity, 0.0f, 1.0f)) {}

  std::vector<std::shared_ptr<Material>> All() const {
    std::vector<std::shared_ptr<Material>> out;
    for (const auto& [source, copy] : copies_) out.push_back(copy);
    return out;
  }

  std::shared_ptr<Material> Of(const std::shared_ptr<Material>& source) {
    // The reference is to the map's own slot, so filling it stores the copy. Null is a key too:
    // parts without a material share one default copy.
    auto& copy = copies_[source.get()];
    if (!copy) {
      copy = source ? source->Clone() : std::make_shared<Material>();
      copy->shader = ShaderKind::Fading;
      copy->SetFloat("_Opaque", opacity_);
    }
    return copy;
  }

 private:
  float opacity_;
  std::map<const Material*, std::shared_ptr<Material>> copies_;
};

// The state must be a valid index into states(); a state without a clip has length 0.
float ClipLength(const AnimatorController& c, int state) {
  int clip = c.states()[static_cast<std::size_t>(state)].clip;
  return clip < 0 ? 0.0f : c.clips()[static_cast<std::size_t>(clip)].length;
}

// A bone left where it was is not reported as moved (physics listens for moves).
void SetIfChanged(GameObject& go, Vector3 position, Quaternion rotation, Vector3 scale) {
  if (go.localPosition() != position) go.setLocalPosition(position);
  if (go.localRotation() != rotation) go.setLocalRotation(rotation);
  if (go.localScale() != scale) go.setLocalScale(scale);
}

}  // namespace

GhostModel::Blueprint GhostModel::Blueprint::Of(const GameObject& model) {
  Blueprint out;
  ReadPart(model, -1, out);
  return out;
}

GhostModel::GhostModel(Scene& scene, const Blueprint& blueprint, std::shared_ptr<const AnimatorController> controller,
                       const std::vector<std::string>& stateNames, float opacity)
    : controller_(std::move(controller)) {
  GameObject* root = scene.CreateObject("Ghost");
  root_ = Ref<GameObject>(root);
  FadedMaterials faded(opacity);
  std::vector<GameObject*> made;
  made.reserve(blueprint.parts.size());
  for (const Blueprint::Part& part : blueprint.parts) {
    GameObject* go = scene.CreateObject(part.name);
    // The parent is already in made, because parts come parent first. The model's top part has
    // parent -1 and goes under the root, so it keeps its own local transform when Show moves the
    // root.
    go->SetParent(part.parent >= 0 ? made[static_cast<std::size_t>(part.parent)] : root, false);
    go->setLocalPosition(part.position);
    go->setLocalRotation(part.rotation);
    go->setLocalScale(part.scale);
    for (const Blueprint::Visual& v : part.visuals) {
      auto* r = go->AddComponent<MeshRenderer>();
      r->mesh = v.mesh;
      r->visible = v.visible;
      std::vector<std::shared_ptr<Material>> materials;
      for (const auto& m : v.materials) materials.push_back(faded.Of(m));
      // A renderer without materials still gets a faded one, so SetOpacity reaches it as well.
      if (materials.empty()) materials.push_back(faded.Of(nullptr));
      r->setSharedMaterials(std::move(materials));
      // The original flag is remembered so that SetVisible(true) doesn't reveal a renderer the
      // model kept hidden.
      parts_.push_back({Ref<MeshRenderer>(r), v.visible});
    }
    made.push_back(go);
  }
  materials_ = faded.All();
  if (!controller_) return;
  // Translates a frame's state number, an index into stateNames, to the controller's own state
  // index.
  for (const std::string& name : stateNames) controllerState_.push_back(controller_->FindState(name));
  for (const std::string& name : controller_->bones()) {
    Bone b;
    if (GameObject* go = root->FindDescendant(name)) {
      b.object = Ref<GameObject>(go);
      b.position = go->localPosition();
      b.rotation = go->localRotation();
      b.scale = go->localScale();
    }
    // Pushed even when the model has no such object: the position in bones_ is the bone index that
    // Pose passes to Sample, and skipping one would shift those after it.
    bones_.push_back(b);
  }
}

void GhostModel::Show(const GhostFrame& frame) {
  GameObject* root = root_.get();
  if (!root) return;
  SetIfChanged(*root, frame.position, frame.rotation, root->localScale());
  // A state number outside the list becomes -1, which Pose answers with the bind pose.
  int state = frame.state >= 0 && frame.state < static_cast<int>(controllerState_.size())
                  ? controllerState_[static_cast<std::size_t>(frame.state)]
                  : -1;
  Pose(state, frame.normalizedTime);
}

void GhostModel::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  for (Part& p : parts_) {
    // Hiding acts on the renderers and leaves the objects active, so Show can go on posing a
    // hidden ghost.
    if (MeshRenderer* r = p.renderer.get()) r->visible = visible && p.visible;
  }
}

void GhostModel::SetOpacity(float opacity) {
  // The copies are shared between parts, so setting each one once fades the whole model.
  for (const auto& m : materials_) m->SetFloat("_Opaque", std::clamp(opacity, 0.0f, 1.0f));
}

// The animator's own arithmetic (bind pose, then the clip's offset, turn and
// scale on top), so a ghost at a runner's state and time has the runner's pose.
void GhostModel::Pose(int state, float normalizedTime) {
  const AnimatorController* c = controller_.get();
  const AnimationClip* clip = nullptr;
  double time = 0.0;
  if (c && state >= 0) {
    int index = c->states()[static_cast<std::size_t>(state)].clip;
    if (index >= 0) clip = &c->clips()[static_cast<std::size_t>(index)];
    float length = ClipLength(*c, state);
    // Normalized time counts clip lengths: 0.25 in a clip of length 2 samples at 0.5. A length of
    // zero counts as 1.
    time = static_cast<double>(normalizedTime) * (length > 0.0f ? length : 1.0f);
  }
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    const Bone& b = bones_[i];
    GameObject* go = b.object.get();
    if (!go) continue;
    BonePose pose = clip ? clip->Sample(static_cast<int>(i), time) : BonePose{};
    // Starts from the stored bind pose rather than the object's current one, so offsets and turns
    // don't pile up from frame to frame. Without a clip, the default BonePose is applied instead.
    // Normalizing removes the rounding error of the quaternion product.
    SetIfChanged(*go, b.position + pose.offset, (b.rotation * pose.rotation).normalized(),
                 Vector3::Scale(b.scale, pose.scale));
  }
}

}  // namespace cd::replay
