#pragma once
// Game time. Frame time = unscaled frame time x time scale; physics steps in
// fixed steps of scaled time, so nothing steps while the time scale is 0.

namespace cd {

struct TimeState {
  double time = 0.0;  // game time: sum of scaled frame times
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double accumulator = 0.0;  // scaled time not yet consumed by fixed steps
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  long long frameCount = 0;
  bool inFixedStep = false;
};

namespace Time {

/// The frame time in game time; inside a physics step, the fixed step.
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
float time();
double timeAsDouble();
float unscaledTime();
float timeScale();
/// Negative values are clamped to 0 with a warning.
void setTimeScale(float scale);
long long frameCount();

}  // namespace Time
}  // namespace cd
