#pragma once
// The rail camera of a level's closing shot, on the main camera. It stays idle
// during the race; the finish hands it a rail and an object to look at and
// clears IsCompleted. From the next frame it flies the rail at `speed` units
// per second (measured along each segment's chord) while facing `lookAt`.
//
// Ends of the rail: without looping the camera stops up to one frame's step
// short of the end node and goes idle. Looping jumps to the other end; with
// ping-pong the direction flips instead. A frame never crosses more than one
// segment: the distance beyond a segment's end is dropped.
//
// Restarting after a completed, non-looping run (IsCompleted written false
// again, say when the hero enters the stop zone a second time): the camera
// does not fly the rail again, which would cut back to node 0. It holds the
// place where it stopped and keeps turning towards `lookAt`, eased, so a new
// look target never snaps the view either. It holds until IsCompleted is
// written true or it is given a rail on which its segment is valid again.

#include "cameras/PlayMode.h"
#include "platform/core/Component.h"

class Rail;

class MoverCamera : public cd::Component {
  CD_COMPONENT(MoverCamera)
 public:
  cd::Ref<Rail> rail;
  /// Copied into `rail` by the finish on a lost race.
  cd::Ref<Rail> rail2;
  cd::Ref<cd::GameObject> lookAt;
  PlayMode mode = PlayMode::Linear;
  float speed = 2.5f;
  bool isReversed = false;
  bool isLooping = false;
  bool pingPong = false;

 private:
  int currentSeg = 0;
  float transition = 0.0f;
  bool isCompleted = true;

 public:
  /// True while idle. Writing false starts or resumes travel with the next
  /// frame; writing true stops it. Neither resets the segment or fraction.
  bool IsCompleted() const { return isCompleted; }
  void setIsCompleted(bool value) { isCompleted = value; }

  /// Where along the rail the camera is (read by tests and the inspector).
  int CurrentSeg() const { return currentSeg; }
  float Transition() const { return transition; }

  void Start() override;
  void Update() override;

  /// One frame of travel, forwards or backwards along the rail.
  void Play(bool forward);

  /// Share of the gap to the look direction closed per second while holding.
  static constexpr float kHoldTurnRate = 4.0f;

 private:
  float StepAlong(float chord) const;
  bool AdvancePastEnd(int count);
  bool RetreatPastStart(int count);
  void HoldAndTrack();
};
