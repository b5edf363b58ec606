/*
 * Keeps each node's local placement, parent and child links, active state and component list in
 * step. World placement is not stored: getters climb the parent chain, and setters convert to
 * local values that pass through Touch, which bumps the version, tells listeners and notes the
 * move for watchers. Activity is stored in activeInHierarchy_ and pushed down the tree whenever a
 * flag or a parent changes, with Lifecycle running the callbacks unless the scene is loading.
 * Watch counts are sums over subtrees, so code that links or unlinks a node must also carry its
 * count to the ancestors.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineLocal.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Trace.h"
#include "platform/core/detail/Lifecycle.h"

namespace cd {

GameObject::GameObject(Scene* scene) : scene_(scene) {}

GameObject::~GameObject() = default;

namespace {
// Placement notices of the engine's objects.
struct Placements {
  // Room for more moves a frame than a level makes, so that race frames do
  // not grow it.
  Placements() { moved.reserve(64); }
  // Starts above the 0 that objects hold in movedNotedIn_, so a new object does not look already
  // noted.
  std::uint64_t round = 1;
  std::vector<ObjectId> moved;
};

Placements& placements() { return EngineLocal<Placements>(); }
}  // namespace

void GameObject::Touch() {
  ++transformVersion_;
  // Index loop: a listener may add or remove listeners.
  for (std::size_t i = 0; i < placementListeners_.size(); ++i) placementListeners_[i]->PlacementChanged(*this);
  // A move with nothing watched below it concerns nobody: animated bones and
  // most of a level move without a notice.
  if (subtreeWatchers_ == 0) return;
  Placements& p = placements();
  // The round stamp keeps an id from being listed twice: three moves in round 1 push it once.
  // TakeMovedObjects then starts round 2, which makes every old stamp stale without visiting the
  // objects.
  if (movedNotedIn_ != p.round) {
    movedNotedIn_ = p.round;
    p.moved.push_back(id());
  }
}

// Keeps subtreeWatchers_ equal to a node's own watches plus those of all its descendants. Called
// on a parent with a child's whole count, it moves a subtree's watches in a single climb.
void GameObject::CountSubtreeWatchers(int delta) {
  for (GameObject* go = this; go; go = go->parent_) go->subtreeWatchers_ += delta;
}

void GameObject::WatchPlacement() {
  ++placementWatchers_;
  CountSubtreeWatchers(1);
}

void GameObject::UnwatchPlacement() {
  CD_ASSERT(placementWatchers_ > 0, "an unwatch without its watch");
  if (placementWatchers_ <= 0) return;
  --placementWatchers_;
  CountSubtreeWatchers(-1);
}

void GameObject::AddPlacementListener(PlacementListener* listener) { placementListeners_.push_back(listener); }

// Drops one entry per call, so a listener added twice has to be removed twice.
void GameObject::RemovePlacementListener(PlacementListener* listener) {
  auto it = std::find(placementListeners_.begin(), placementListeners_.end(), listener);
  if (it != placementListeners_.end()) placementListeners_.erase(it);
}

void GameObject::TakeMovedObjects(std::vector<ObjectId>& out) {
  Placements& p = placements();
  // Copied, not swapped: each side keeps the storage it grew.
  out.assign(p.moved.begin(), p.moved.end());
  p.moved.clear();
  ++p.round;
}

// --- Activity ---------------------------------------------------------------

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!scene_->loading()) Trace::Activation(name(), active);
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// A child is active only if its parent is: with the parent off, a child whose own flag is on still
// gets false. The new state is stored before the callbacks run, so they see it, and the loop reads
// the member again instead of `now` because a callback may have switched this object in the
// meantime.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    scene_->Relist(*this);
    if (!scene_->loading()) Lifecycle::ActivityChanged(*this, now);
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActiveInHierarchy(activeInHierarchy_);
}

// --- Transform ----------------------------------------------------------------

void GameObject::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}

void GameObject::setLocalRotation(Quaternion q) {
  // Normalised on every write, so that repeated products, as in Rotate, do not drift away from
  // unit length.
  localRotation_ = q.normalized();
  Touch();
}

void GameObject::setLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Vector3 GameObject::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void GameObject::setPosition(Vector3 world) {
  setLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quaternion GameObject::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void GameObject::setRotation(Quaternion world) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  setLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world);
}

Vector3 GameObject::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Applies scale, then rotation, then translation, and hands the result to the parent. With
// position (1,0,0), scale 2 and no rotation, the local point (3,0,0) becomes (7,0,0).
Vector3 GameObject::TransformPoint(Vector3 local) const {
  Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root downwards, as the root's transform was applied last. In the
// same example 7 - 1 = 6 and 6 / 2 gives back 3. An axis with zero scale yields 0 rather than an
// infinity or NaN.
Vector3 GameObject::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 unrotated = Quaternion::Inverse(localRotation_) * (p - localPosition_);
  auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

Vector3 GameObject::InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }

void GameObject::Translate(Vector3 delta, Space space) {
  // Only rotated, not scaled: the displacement keeps its length in world units even under a scaled
  // parent.
  if (space == Space::Self) delta = rotation() * delta;
  setPosition(position() + delta);
}

void GameObject::Rotate(Vector3 eulerDegrees, Space space) {
  Quaternion q = Quaternion::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * q);
  } else {
    setRotation(q * rotation());
  }
}

void GameObject::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 dir = target - position();
  // Closer than about a millionth of a unit there is no usable direction, so the rotation stays as
  // it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::LookRotation(dir, worldUp));
}

// --- Hierarchy ----------------------------------------------------------------

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  CD_ASSERT(parent != this && (!parent || !parent->IsChildOf(this)), "a parent cycle");
  // A cycle would leave the walks up and down the tree without an end.
  if (parent && (parent == this || parent->IsChildOf(this))) return;
  // Read before the links change, because these getters climb through parent_.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  if (parent_) {
    std::erase(parent_->children_, this);
    // The subtree's own count does not change; it only moves. With 3 watches below, the old
    // ancestors lose 3 and the new ones gain 3.
    parent_->CountSubtreeWatchers(-subtreeWatchers_);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->CountSubtreeWatchers(subtreeWatchers_);
  }
  if (parent && parent->scene_ != scene_) {
    // Objects follow their parent's scene so that scene ownership stays a tree.
    Scene* from = scene_;
    Scene* to = parent->scene_;
    ForEachInSubtree([&](GameObject* go) { to->Adopt(from->Release(go)); });
  }
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
    // The setters above already work through the new parent. A world scale of 6 under a parent
    // scale of 2 becomes a local 3; where the parent's axis is 0, the world value itself is
    // stored.
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    auto safeDiv = [](float v, float s) { return s == 0.0f ? v : v / s; };
    setLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
  } else {
    // The local values stay, yet the object has moved in the world. The other branch gets its
    // notices from the setters.
    Touch();
  }
  // Comes last because it may run callbacks, which should find the parent, scene and placement
  // settled.
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int GameObject::siblingIndex() const {
  if (!parent_) {
    auto roots = scene_->roots();
    auto it = std::find(roots.begin(), roots.end(), this);
    return static_cast<int>(it - roots.begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void GameObject::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order is creation order
  auto& siblings = parent_->children_;
  std::erase(siblings, this);
  // Clamped after the removal, so the size is the last valid slot: among 4 siblings an index of 10
  // becomes 3, the end.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
  for (GameObject* child : children_) {
    if (child->name() == name) return child;
  }
  for (GameObject* child : children_) {
    if (GameObject* found = child->FindDescendant(name)) return found;
  }
  return nullptr;
}

// Each step takes the first child with the name and does not back up: if two children share it,
// only the first one's subtree is searched. An empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : at->children_) {
      if (c->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

void GameObject::DontDestroyOnLoad() {
  Engine* engine = Engine::Current();
  if (!engine) return;
  // May be called on any node: the climb makes the whole tree move, so no child ends up in a
  // different scene from its parent.
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  Scene& keep = engine->scenes().persistent();
  if (root->scene_ == &keep) return;
  Scene* from = root->scene_;
  root->ForEachInSubtree([&](GameObject* go) { keep.Adopt(from->Release(go)); });
}

// --- Components ---------------------------------------------------------------

Component* GameObject::AddComponent(const std::string& typeName) {
  const ComponentType* type = ComponentRegistry::Find(typeName);
  if (!type) return nullptr;
  return Attach(type->Create());
}

// Attach and the cloning code both call this. A component with update and late update adds 2 | 4 =
// 6 to the mask.
void GameObject::NoteFrameCallbacks(const Component& c) {
  const ComponentType& type = c.type();
  std::uint8_t callbacks = 0;
  if (type.hasFixedUpdate()) callbacks |= kFixedUpdate;
  if (type.hasUpdate()) callbacks |= kUpdate;
  if (type.hasLateUpdate()) callbacks |= kLateUpdate;
  frameCallbacks_ |= callbacks;
  // The frame loop's lists name each component with a callback.
  if (callbacks != 0 && scene_) scene_->StructureChanged();
}

// The owner is set and the component listed before Awake, so that Awake can use its object and
// find itself there. On an inactive object or in a loading scene nothing runs yet; Lifecycle's
// Awaken or ActivityChanged does it later.
Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  NoteFrameCallbacks(*c);
  components_.push_back(std::move(component));
  if (activeInHierarchy_ && !scene_->loading()) {
    Lifecycle::RunAwake(*c);
    // Read after Awake, which may have changed it.
    if (c->enabled_) Lifecycle::Enable(*c);
  }
  return c;
}

}  // namespace cd
