/*
 * Runs an engine frame by frame for tests and records the log messages it receives. The
 * constructor builds the engine, installs the scene loader, subscribes to the log and only then
 * makes an empty scene, so messages from that step are recorded too. Objects go into the active
 * scene, and the stepping methods drive it.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/SceneLoader.h"

namespace cd::test {

std::string TestWorld::AssetsDir() {
  if (const char* env = std::getenv("CITYDASH_ASSETS")) return env;
  return std::string(CITYDASH_SOURCE_DIR) + "/assets";
}

TestWorld::TestWorld(std::string sceneName) : TestWorld(std::move(sceneName), AssetsDir()) {}

TestWorld::TestWorld(std::string sceneName, std::string assetsDir) {
  engine_ = std::make_unique<Engine>(std::move(assetsDir));
  Log::SetEchoToStderr(false);
  SceneLoader::Install();
  token_ = Log::Subscribe([this](const std::string& msg, const std::string&, LogType type) {
    logs_.push_back(msg);
    types_.push_back(type);
  });
  engine_->scenes().CreateEmpty(std::move(sceneName));
}

TestWorld::~TestWorld() {
  Log::Unsubscribe(token_);
  engine_.reset();
}

GameObject* TestWorld::Create(std::string name, Vector3 position) {
  GameObject* go = scene().CreateObject(std::move(name));
  go->setPosition(position);
  return go;
}

Scene& TestWorld::LoadYaml(const std::string& yaml, const std::string& sceneName) {
  SceneLoadResult result = SceneLoader::LoadText(yaml, "test.yaml", sceneName);
  for (const auto& e : result.errors) ADD_FAILURE() << e.what();
  // Load errors fail the test without stopping it, so an empty scene stands in to keep the
  // returned reference valid.
  if (!result.scene) return engine_->scenes().CreateEmpty(sceneName);
  return engine_->scenes().ReplaceNow(std::move(result.scene));
}

void TestWorld::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine_->Frame(dt);
}

void TestWorld::StepSeconds(float seconds, float dt) {
  double passed = 0;
  // Only whole frames are run, so time is rounded up: 0.52 s at 1/60 s takes 32 frames. The small
  // margin stops a rounding error in the sum from adding another.
  while (passed + 1e-9 < seconds) {
    engine_->Frame(dt);
    passed += dt;
  }
}

int TestWorld::CountLog(const std::string& message) const {
  int n = 0;
  for (const auto& l : logs_) n += l == message ? 1 : 0;
  return n;
}

bool TestWorld::LogContains(const std::string& text) const {
  for (const auto& l : logs_) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

void TestWorld::ClearLog() {
  logs_.clear();
  types_.clear();
}

}  // namespace cd::test
