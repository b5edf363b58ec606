#pragma once
// The frame rate over the last few frames, rewritten every few frames.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace DebugPanel {

class FPSCounter : public cd::Component {
  CD_COMPONENT(FPSCounter)
 public:
  int framesBufferShort = 5;
  int updateEvery = 3;
  cd::Ref<cd::Text> counter;
  /// "{value}" stands for the rounded frame rate.
  std::string formattedString = "FPS: {value}";

  void Awake() override;
  void Update() override;

  /// A rate as the readout writes it: the nearest whole number (halves away
  /// from zero), and nothing at all for a rate that rounds to 0 or is not a number.
  static std::string WholeNumber(float value);

 private:
  // The last framesBufferShort frame times, oldest at framesOldest_: a ring
  // sized once, so the readout's frames allocate nothing.
  void KeepFrames(std::size_t capacity);

  int _updatesLeft = 0;
  std::vector<float> framesShort;
  std::size_t framesOldest_ = 0;
  std::size_t framesKept_ = 0;
  std::string text_;
};

}  // namespace DebugPanel
