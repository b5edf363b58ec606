#pragma once
// The clock of a run, as the frame loop keeps it (platform/core/Time.h reads it).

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

}  // namespace cd
