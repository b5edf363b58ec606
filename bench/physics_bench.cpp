// Cost of one physics step of a runner track: N static boxes, 30 trigger
// volumes and two dynamic capsules running along it, with eight short ray
// casts per step. "Layer" is our physics service (scripted-move sync, step,
// pose write-back, contact callbacks, ray casts through Physics::Raycast);
// "Bullet" is the same world built and stepped on Bullet directly, tuned the
// same way (sleeping statics, no forced bounding-box refresh). The ratio of the
// two is the overhead of our layer.
//
// BM_RaceStep is the same step with the runners' animated rigs (a skeleton of
// 17 bones per runner, each turned every step, none with a collider), as in
// the game: bones are the bulk of what moves in a race. The animation itself
// is not timed on either side, only the physics that follows it.
//
// BM_Raycast times eight ray probes from the runners on one world: through
// Physics::Raycast, and as bare btCollisionWorld::rayTest calls on the Bullet
// world behind it.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace {

constexpr int kTriggers = 30;
constexpr int kRunners = 2;
constexpr float kStep = 0.02f;
constexpr float kRunSpeed = 10.0f;
constexpr float kCapsuleRadius = 0.4f;
constexpr float kCapsuleHeight = 1.6f;

// The track: tiles 4 wide and 2 long along +z, top at y = 0, every fifth one
// with a low kerb on its left; trigger volumes evenly along the first half.
struct Layout {
  explicit Layout(int count, int racing = kRunners) : boxes(count), runners(racing) {}
  int boxes;
  int runners;
  float length() const { return 2.0f * static_cast<float>(boxes) * 5.0f / 6.0f; }
  int tiles() const { return boxes * 5 / 6; }
  int kerbs() const { return boxes - tiles(); }
  btVector3 tile(int i) const { return {0, -0.5f, 2.0f * static_cast<float>(i)}; }
  btVector3 kerb(int i) const { return {-2.25f, 0.25f, 2.0f * static_cast<float>(i * 5)}; }
  btVector3 trigger(int i) const { return {0, 1, (length() * 0.5f) * static_cast<float>(i) / kTriggers}; }
  // Two abreast, pairs 3 apart along the track.
  btVector3 runnerStart(int i) const {
    return {i % 2 == 0 ? 0.8f : -0.8f, 0.8f + 0.05f, 1.0f + 3.0f * static_cast<float>(i / 2)};
  }
  // Runners go back to the start before the end of the track.
  bool atEnd(float z) const { return z > length() - 6.0f; }
};

// Eight rays per step, four per runner, like the runner controller and the
// jump logic cast them: wall ray, wall-ahead ray, landing ray, contact ray.
struct Ray {
  btVector3 offset;
  btVector3 direction;
  float length;
};
// The standard filter of a caster's own rays, on the Bullet side of every
// comparison: the caster's body is passed over, as our layer passes over a
// body whose every part holds the ray's start.
struct ClosestNotMe : btCollisionWorld::ClosestRayResultCallback {
  ClosestNotMe(const btCollisionObject* caster, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), me(caster) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != me && ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* me;
};

const Ray kRays[4] = {
    {{0, 0.5f, 0.3f}, {0, 0, 1}, 0.4f},
    {{0, 0.2f, 0}, {0, 0, 1}, 1.0f},
    {{0, 0, 0}, {0, -1, 0}, 0.5f},
    {{0, 0, 0}, {0, -1, 0}, 0.3f},
};
// The ray cast benchmark's probes, which mostly hit: the ground below and
// ahead, a kerb to the left, and the wall ray ahead. None starts inside the
// runner's own capsule, which the layer would leave out and a bare test hit.
const Ray kProbes[4] = {
    {{0, -0.5f, 0}, {0, -1, 0}, 1.0f},
    {{0, -0.5f, 1.0f}, {0, -1, 0}, 1.0f},
    {{-0.5f, 0, 0}, {-1, 0, 0}, 3.0f},
    {{0, 0.5f, 0.45f}, {0, 0, 1}, 0.4f},
};

// --- Our layer -------------------------------------------------------------------

class LayerTrack {
 public:
  explicit LayerTrack(int boxes, int runners = kRunners)
      : layout_(boxes, runners), engine_(CITYDASH_SOURCE_DIR "/assets") {
    cd::Log::SetEchoToStderr(false);
    cd::Scene& scene = engine_.scenes().CreateEmpty("Bench");
    for (int i = 0; i < layout_.tiles(); ++i) Box(scene, "Tile", layout_.tile(i), {4, 1, 2}, false);
    for (int i = 0; i < layout_.kerbs(); ++i) Box(scene, "Kerb", layout_.kerb(i), {0.5f, 0.5f, 2}, false);
    for (int i = 0; i < kTriggers; ++i) Box(scene, "Zone", layout_.trigger(i), {4, 2, 1}, true);
    for (int i = 0; i < layout_.runners; ++i) {
      cd::GameObject* go = scene.CreateObject("Runner");
      go->setPosition(From(layout_.runnerStart(i)));
      auto* capsule = go->AddComponent<cd::CapsuleCollider>();
      capsule->setRadius(kCapsuleRadius);
      capsule->setHeight(kCapsuleHeight);
      auto* rb = go->AddComponent<cd::Rigidbody>();
      rb->setFreezeRotation(true);
      runners_.push_back(rb);
    }
    world_ = &cd::PhysicsWorld::Get();
  }

  void Step() {
    Advance();
    benchmark::DoNotOptimize(CastRays());
  }

  /// The runners' moves and one fixed step, without the ray casts.
  void Advance() {
    for (int i = 0; i < layout_.runners; ++i) {
      cd::Rigidbody* rb = runners_[static_cast<std::size_t>(i)];
      cd::GameObject* go = rb->gameObject();
      if (layout_.atEnd(go->position().z)) go->setPosition(From(layout_.runnerStart(i)));
      rb->setVelocity({0, rb->velocity().y, kRunSpeed});
    }
    world_->FixedStep(kStep);
  }

  /// Four rays from each runner through Physics::Raycast; the number that hit.
  int CastRays(const Ray (&rays)[4] = kRays) {
    int hits = 0;
    for (cd::Rigidbody* rb : runners_) {
      cd::Vector3 p = rb->gameObject()->position();
      for (const Ray& ray : rays) {
        cd::RaycastHit hit;
        hits += cd::Physics::Raycast(p + From(ray.offset), From(ray.direction), hit, ray.length) ? 1 : 0;
      }
    }
    return hits;
  }

  /// Runner i's four rays through Physics::Raycast; the number that hit.
  int CastRaysOf(int i) {
    cd::Vector3 p = runners_[static_cast<std::size_t>(i)]->gameObject()->position();
    int hits = 0;
    for (const Ray& ray : kRays) {
      cd::RaycastHit hit;
      hits += cd::Physics::Raycast(p + From(ray.offset), From(ray.direction), hit, ray.length) ? 1 : 0;
    }
    return hits;
  }

  /// The same rays as bare rayTest calls on the Bullet world behind the
  /// layer, passing over the caster's body as the layer does.
  int CastBareRays(const Ray (&rays)[4]) {
    btDiscreteDynamicsWorld& bullet = *world_->impl().world;
    int hits = 0;
    for (cd::Rigidbody* rb : runners_) {
      btVector3 p = ToBt(rb->gameObject()->position());
      for (const Ray& ray : rays) {
        btVector3 from = p + ray.offset;
        btVector3 to = from + ray.direction * ray.length;
        ClosestNotMe cb(rb->internal()->body.get(), from, to);
        bullet.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
      }
    }
    return hits;
  }

  float runnerZ() const { return runners_[0]->gameObject()->position().z; }

  /// What the engine tells the world once a scene has loaded: among other
  /// things, the static colliders' tree is rebuilt balanced a few steps later.
  void Loaded() { world_->SceneLoaded(scene()); }

  cd::Scene& scene() { return *engine_.scenes().active(); }
  cd::GameObject* runner(int i) { return runners_[static_cast<std::size_t>(i)]->gameObject(); }

 private:
  static cd::Vector3 From(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
  static btVector3 ToBt(cd::Vector3 v) { return {v.x, v.y, v.z}; }

  // Built inactive and then switched on, as the scene loader does: the
  // collider enters the world once, with its final size.
  void Box(cd::Scene& scene, const char* name, const btVector3& at, cd::Vector3 size, bool trigger) {
    cd::GameObject* go = scene.CreateObject(name);
    go->SetActive(false);
    go->setPosition(From(at));
    auto* box = go->AddComponent<cd::BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(trigger);
    go->SetActive(true);
  }

  Layout layout_;
  cd::Engine engine_;
  cd::PhysicsWorld* world_ = nullptr;
  std::vector<cd::Rigidbody*> runners_;
};

// --- Bullet directly ----------------------------------------------------------

class BulletTrack {
 public:
  explicit BulletTrack(int boxes, int runners = kRunners) : layout_(boxes, runners) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    for (int i = 0; i < layout_.tiles(); ++i) Static(layout_.tile(i), tileShape_, false);
    for (int i = 0; i < layout_.kerbs(); ++i) Static(layout_.kerb(i), kerbShape_, false);
    for (int i = 0; i < kTriggers; ++i) Static(layout_.trigger(i), zoneShape_, true);
    for (int i = 0; i < layout_.runners; ++i) {
      btVector3 inertia;
      capsuleShape_.calculateLocalInertia(1.0f, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &capsuleShape_, inertia);
      info.m_startWorldTransform.setIdentity();
      info.m_startWorldTransform.setOrigin(layout_.runnerStart(i));
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(0.0f);
      world_.addRigidBody(body.get());
      runners_.push_back(std::move(body));
    }
  }

  ~BulletTrack() {
    for (auto& b : runners_) world_.removeRigidBody(b.get());
    for (auto& o : statics_) world_.removeCollisionObject(o.get());
  }

  void Step() {
    for (int i = 0; i < layout_.runners; ++i) {
      btRigidBody& body = *runners_[static_cast<std::size_t>(i)];
      if (layout_.atEnd(body.getWorldTransform().getOrigin().z())) {
        btTransform t(btQuaternion::getIdentity(), layout_.runnerStart(i));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        world_.updateSingleAabb(&body);
      }
      body.setLinearVelocity(btVector3(0, body.getLinearVelocity().y(), kRunSpeed));
      body.activate();
    }
    world_.stepSimulation(kStep, 0, kStep);
    int hits = 0;
    for (auto& body : runners_) {
      btVector3 p = body->getWorldTransform().getOrigin();
      for (const Ray& ray : kRays) {
        btVector3 from = p + ray.offset;
        btVector3 to = from + ray.direction * ray.length;
        ClosestNotMe cb(body.get(), from, to);
        world_.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
  }

  float runnerZ() const { return runners_[0]->getWorldTransform().getOrigin().z(); }

  // Bullet knows nothing of the rigs: they hang under stand-ins of the runners
  // in a scene of their own, so that animating them costs what it costs beside
  // our layer.
  cd::Scene& scene() {
    if (!rigEngine_) {
      cd::Log::SetEchoToStderr(false);
      rigEngine_ = std::make_unique<cd::Engine>(CITYDASH_SOURCE_DIR "/assets");
      cd::Scene& scene = rigEngine_->scenes().CreateEmpty("Rigs");
      for (int i = 0; i < kRunners; ++i) standIns_.push_back(scene.CreateObject("Runner"));
    }
    return *rigEngine_->scenes().active();
  }
  cd::GameObject* runner(int i) {
    scene();
    return standIns_[static_cast<std::size_t>(i)];
  }

 private:
  void Static(const btVector3& at, btCollisionShape& shape, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    o->forceActivationState(ISLAND_SLEEPING);
    statics_.push_back(std::move(o));
  }

  Layout layout_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btBoxShape tileShape_{btVector3(2, 0.5f, 1)};
  btBoxShape kerbShape_{btVector3(0.25f, 0.25f, 1)};
  btBoxShape zoneShape_{btVector3(2, 1, 0.5f)};
  btCapsuleShape capsuleShape_{kCapsuleRadius, kCapsuleHeight - 2 * kCapsuleRadius};
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> runners_;
  std::unique_ptr<cd::Engine> rigEngine_;
  std::vector<cd::GameObject*> standIns_;
};

template <class Track>
void BM_TrackStep(benchmark::State& state) {
  Track track(static_cast<int>(state.range(0)));
  for (int i = 0; i < 50; ++i) track.Step();  // settle on the track first
  long long before = cd::bench::HeapAllocationCount();
  for (auto _ : state) track.Step();
  state.counters["allocsPerStep"] =
      static_cast<double>(cd::bench::HeapAllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["runnerZ"] = track.runnerZ();
  state.SetLabel(std::to_string(state.range(0)) + " boxes");
}

// Our layer and Bullet alone run the same worlds, so their figures compare.
void TrackSizes(benchmark::internal::Benchmark* b) {
  b->Arg(300)->Arg(1000)->Arg(3000)->Iterations(10000)->Repetitions(3)->ReportAggregatesOnly(true);
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK_TEMPLATE(BM_TrackStep, LayerTrack)->Apply(TrackSizes);
BENCHMARK_TEMPLATE(BM_TrackStep, BulletTrack)->Apply(TrackSizes);

// --- A crowd ------------------------------------------------------------------------

// One frame of the crowd; a function of its own, so that callgrind can count
// a frame's instructions alone (--toggle-collect='*::CrowdFrame(*').
[[gnu::noinline]] void CrowdFrame(LayerTrack& track, int runners, long long frame) {
  for (int i = 0; i < runners; ++i) {
    cd::GameObject* go = track.runner(i);
    cd::Vector3 p = go->position();
    p.x += (((frame + i) & 1) != 0 ? 0.01f : -0.01f);
    go->setPosition(p);
    benchmark::DoNotOptimize(track.CastRaysOf(i));
  }
  track.Advance();
}

// A race of many runners on the 1,000-box track, as the game runs one: each
// runner steers (a scripted move across) and then casts its four rays, every
// frame, then the step. A frame must grow with the runners, not with their
// square: the fit below (BigO, RMS) says how close to linear it is.
void BM_CrowdFrame(benchmark::State& state) {
  const int runners = static_cast<int>(state.range(0));
  LayerTrack track(1000, runners);
  // As in a race: the crowd runs after its level's load.
  track.Loaded();
  for (int i = 0; i < 50; ++i) track.Step();
  long long frame = 0;
  const long long before = cd::bench::HeapAllocationCount();
  for (auto _ : state) CrowdFrame(track, runners, frame++);
  state.counters["allocsPerFrame"] =
      static_cast<double>(cd::bench::HeapAllocationCount() - before) / static_cast<double>(state.iterations());
  state.SetComplexityN(runners);
  state.SetLabel(std::to_string(runners) + " runners");
}
// A fixed count of frames: the runners' state moves on from frame to frame,
// so each crowd size is measured over the same frames (and callgrind's counts
// compare like with like).
BENCHMARK(BM_CrowdFrame)
    ->ArgName("runners")
    ->Arg(2)
    ->Arg(8)
    ->Arg(32)
    ->Iterations(100)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// --- Animated rigs -----------------------------------------------------------------

// The game's runner skeleton: each bone's parent (-1: the rig's root under the
// runner); every bone carries a mesh child, as the mannequin prefab has.
constexpr int kBoneParents[] = {-1, 0, 1, 2, 3, 2, 5, 6, 2, 8, 9, 0, 11, 12, 0, 14, 15};
constexpr int kBones = static_cast<int>(sizeof kBoneParents / sizeof kBoneParents[0]);
constexpr int kPoses = 32;

class Rigs {
 public:
  template <class Track>
  explicit Rigs(Track& track) {
    cd::Scene& scene = track.scene();
    for (int r = 0; r < kRunners; ++r) {
      cd::GameObject* root = scene.CreateObject("Mannequin");
      root->SetParent(track.runner(r), false);
      std::vector<cd::GameObject*> rig;
      for (int b = 0; b < kBones; ++b) {
        cd::GameObject* bone = scene.CreateObject("Bone");
        bone->SetParent(kBoneParents[b] < 0 ? root : rig[static_cast<std::size_t>(kBoneParents[b])], false);
        bone->setLocalPosition({0, 0.2f, 0});
        scene.CreateObject("Mesh")->SetParent(bone, false);
        rig.push_back(bone);
      }
      bones_.insert(bones_.end(), rig.begin(), rig.end());
    }
    for (int i = 0; i < kPoses; ++i) {
      float phase = 6.2831853f * static_cast<float>(i) / kPoses;
      poses_[i] = cd::Quaternion::AngleAxis(30.0f * std::sin(phase), {1, 0, 0});
    }
  }

  /// One frame of animation, as the animator writes it: every bone turned.
  void Animate() {
    for (std::size_t b = 0; b < bones_.size(); ++b) bones_[b]->setLocalRotation(poses_[(frame_ + b) % kPoses]);
    ++frame_;
  }

 private:
  std::vector<cd::GameObject*> bones_;
  cd::Quaternion poses_[kPoses];
  std::size_t frame_ = 0;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class Track>
void BM_RaceStep(benchmark::State& state) {
  Track track(static_cast<int>(state.range(0)));
  Rigs rigs(track);
  for (int i = 0; i < 50; ++i) {
    rigs.Animate();
    track.Step();
  }
  long long before = cd::bench::HeapAllocationCount();
  for (auto _ : state) {
    rigs.Animate();
    auto start = std::chrono::steady_clock::now();
    track.Step();
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
  }
  state.counters["allocsPerStep"] =
      static_cast<double>(cd::bench::HeapAllocationCount() - before) / static_cast<double>(state.iterations());
  state.SetLabel(std::to_string(state.range(0)) + " boxes, " + std::to_string(kRunners * kBones) + " bones");
}

void RaceSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Iterations(10000)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime();
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK_TEMPLATE(BM_RaceStep, LayerTrack)->Apply(RaceSizes);
BENCHMARK_TEMPLATE(BM_RaceStep, BulletTrack)->Apply(RaceSizes);

// --- Ray casts ------------------------------------------------------------------------

// Each iteration steps the world (not timed), then times eight probes:
// through our layer, or as bare rayTest calls on the same world.
void BM_Raycast(benchmark::State& state) {
  const bool bare = state.range(1) != 0;
  LayerTrack track(static_cast<int>(state.range(0)));
  for (int i = 0; i < 50; ++i) track.Step();
  int hits = 0;
  long long allocations = 0;
  for (auto _ : state) {
    track.Advance();
    long long before = cd::bench::HeapAllocationCount();
    auto start = std::chrono::steady_clock::now();
    hits += bare ? track.CastBareRays(kProbes) : track.CastRays(kProbes);
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    allocations += cd::bench::HeapAllocationCount() - before;
  }
  state.counters["hitsPerStep"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["allocsPerStep"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetLabel(bare ? "bare rayTest, caster skipped" : "Physics::Raycast");
}
BENCHMARK(BM_Raycast)
    ->ArgNames({"boxes", "bare"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(10000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// --- The character controller ---------------------------------------------------

// One frame of the wall-jump controller's moves (forward, then gravity on its
// own) on a 300-tile track: on open road, up and down a run of low kerbs (a
// step tried and taken every few frames), and pushed against a wall (a step
// tried and refused every frame).
enum class Ground { Open = 0, Kerbs = 1, Wall = 2 };

void BM_ControllerMove(benchmark::State& state) {
  cd::Log::SetEchoToStderr(false);
  cd::Engine engine(CITYDASH_SOURCE_DIR "/assets");
  cd::Scene& scene = engine.scenes().CreateEmpty("Bench");
  auto box = [&](cd::Vector3 at, cd::Vector3 size) {
    cd::GameObject* go = scene.CreateObject("Box");
    go->setPosition(at);
    go->AddComponent<cd::BoxCollider>()->setSize(size);
  };
  const auto ground = static_cast<Ground>(state.range(0));
  for (int i = 0; i < 300; ++i) box({0, -0.5f, 2.0f * static_cast<float>(i)}, {4, 1, 2});
  if (ground == Ground::Kerbs) {
    for (int i = 0; i < 100; ++i) box({0, 0.1f, 3.0f + 6.0f * static_cast<float>(i)}, {4, 0.2f, 3});
  }
  if (ground == Ground::Wall) box({0, 1.5f, 3}, {4, 3, 0.5f});
  cd::GameObject* hero = scene.CreateObject("Hero");
  hero->setPosition({0, 0.05f, 0});
  auto* cc = hero->AddComponent<cd::CharacterController>();
  cc->radius = 0.4f;
  cc->center = {0, 1, 0};
  auto frame = [&] {
    if (hero->position().z > 560.0f) hero->setPosition({0, 0.05f, 0});
    cc->Move({0, 0, 10.0f / 60});
    cc->Move({0, -0.3f, 0});
  };
  for (int i = 0; i < 60; ++i) frame();
  long long before = cd::bench::HeapAllocationCount();
  for (auto _ : state) frame();
  state.counters["allocsPerFrame"] =
      static_cast<double>(cd::bench::HeapAllocationCount() - before) / static_cast<double>(state.iterations());
  const char* labels[] = {"open road", "kerbs", "against a wall"};
  state.SetLabel(labels[state.range(0)]);
}

BENCHMARK(BM_ControllerMove)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
