#pragma once
// A test world: an engine on the real assets folder (or none), a scene built
// in code or from a small YAML text, frames stepped with a chosen frame time,
// and the log and trace captured for assertions.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace cd::test {

/// The frame time tests step with unless they need another: 60 frames a second.
inline constexpr float kDt = 1.0f / 60.0f;

class TestWorld {
 public:
  /// An engine with an empty active scene named sceneName.
  explicit TestWorld(std::string sceneName = "Test");
  /// The same on another assets folder (a TempAssets directory, say).
  TestWorld(std::string sceneName, std::string assetsDir);
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  Engine& engine() { return *engine_; }
  Scene& scene() { return *engine_->scenes().active(); }

  GameObject* Create(std::string name, Vector3 position = {});
  /// Replaces the active scene with one built from YAML text; fails the test
  /// on data errors.
  Scene& LoadYaml(const std::string& yaml, const std::string& sceneName = "Test");

  /// Steps n frames of dt seconds (unscaled).
  void Step(int frames = 1, float dt = kDt);
  /// Steps whole frames until `seconds` of unscaled time have passed.
  void StepSeconds(float seconds, float dt = kDt);

  /// Log messages seen since construction (or the last ClearLog).
  const std::vector<std::string>& logs() const { return logs_; }
  std::vector<LogType> logTypes() const { return types_; }
  int CountLog(const std::string& message) const;
  /// True when a message contains the text.
  bool LogContains(const std::string& text) const;
  void ClearLog();

  /// The assets folder of the source tree.
  static std::string AssetsDir();

 private:
  std::unique_ptr<Engine> engine_;
  std::vector<std::string> logs_;
  std::vector<LogType> types_;
  int token_ = 0;
};

}  // namespace cd::test
