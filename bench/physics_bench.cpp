// Cost of one physics step of a runner track: N static boxes, 30 trigger
// volumes and two dynamic capsules running along it, with eight short ray
// casts per step. "Layer" is our physics service (scripted-move sync, step,
// pose write-back, contact callbacks, ray casts through Physics::Raycast);
// "Bullet" is the same world built and stepped on Bullet directly, tuned the
// same way (sleeping statics, no forced bounding-box refresh). The ratio of the
// two is the overhead of our layer.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorld.h"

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
  explicit Layout(int count) : boxes(count) {}
  int boxes;
  float length() const { return 2.0f * static_cast<float>(boxes) * 5.0f / 6.0f; }
  int tiles() const { return boxes * 5 / 6; }
  int kerbs() const { return boxes - tiles(); }
  btVector3 tile(int i) const { return {0, -0.5f, 2.0f * static_cast<float>(i)}; }
  btVector3 kerb(int i) const { return {-2.25f, 0.25f, 2.0f * static_cast<float>(i * 5)}; }
  btVector3 trigger(int i) const { return {0, 1, (length() * 0.5f) * static_cast<float>(i) / kTriggers}; }
  btVector3 runnerStart(int i) const { return {i == 0 ? 0.8f : -0.8f, 0.8f + 0.05f, 1.0f}; }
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
const Ray kRays[4] = {
    {{0, 0.5f, 0.3f}, {0, 0, 1}, 0.4f},
    {{0, 0.2f, 0}, {0, 0, 1}, 1.0f},
    {{0, 0, 0}, {0, -1, 0}, 0.5f},
    {{0, 0, 0}, {0, -1, 0}, 0.3f},
};

// --- Our layer -------------------------------------------------------------------

class LayerTrack {
 public:
  explicit LayerTrack(int boxes) : layout_(boxes), engine_(CITYDASH_SOURCE_DIR "/assets") {
    cd::Log::SetEchoToStderr(false);
    cd::Scene& scene = engine_.scenes().CreateEmpty("Bench");
    for (int i = 0; i < layout_.tiles(); ++i) Box(scene, "Tile", layout_.tile(i), {4, 1, 2}, false);
    for (int i = 0; i < layout_.kerbs(); ++i) Box(scene, "Kerb", layout_.kerb(i), {0.5f, 0.5f, 2}, false);
    for (int i = 0; i < kTriggers; ++i) Box(scene, "Zone", layout_.trigger(i), {4, 2, 1}, true);
    for (int i = 0; i < kRunners; ++i) {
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
    for (int i = 0; i < kRunners; ++i) {
      cd::Rigidbody* rb = runners_[static_cast<std::size_t>(i)];
      cd::GameObject* go = rb->gameObject();
      if (layout_.atEnd(go->position().z)) go->setPosition(From(layout_.runnerStart(i)));
      rb->setVelocity({0, rb->velocity().y, kRunSpeed});
    }
    world_->FixedStep(kStep);
    int hits = 0;
    for (cd::Rigidbody* rb : runners_) {
      cd::Vector3 p = rb->gameObject()->position();
      for (const Ray& ray : kRays) {
        cd::RaycastHit hit;
        hits += cd::Physics::Raycast(p + From(ray.offset), From(ray.direction), hit, ray.length) ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
  }

  float runnerZ() const { return runners_[0]->gameObject()->position().z; }

 private:
  static cd::Vector3 From(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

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
  explicit BulletTrack(int boxes) : layout_(boxes) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    for (int i = 0; i < layout_.tiles(); ++i) Static(layout_.tile(i), tileShape_, false);
    for (int i = 0; i < layout_.kerbs(); ++i) Static(layout_.kerb(i), kerbShape_, false);
    for (int i = 0; i < kTriggers; ++i) Static(layout_.trigger(i), zoneShape_, true);
    for (int i = 0; i < kRunners; ++i) {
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
    for (int i = 0; i < kRunners; ++i) {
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
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world_.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(hits);
  }

  float runnerZ() const { return runners_[0]->getWorldTransform().getOrigin().z(); }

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
};

template <class Track>
void BM_TrackStep(benchmark::State& state) {
  Track track(static_cast<int>(state.range(0)));
  for (int i = 0; i < 50; ++i) track.Step();  // settle on the track first
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) track.Step();
  state.counters["allocsPerStep"] =
      static_cast<double>(cd::bench::AllocationCount() - before) / static_cast<double>(state.iterations());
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
  long long before = cd::bench::AllocationCount();
  for (auto _ : state) frame();
  state.counters["allocsPerFrame"] =
      static_cast<double>(cd::bench::AllocationCount() - before) / static_cast<double>(state.iterations());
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
