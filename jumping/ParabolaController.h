#pragma once
// Flies the hero along a path of parabolic arcs laid out by the point objects
// under `ParabolaRoot`. A flight ends when its time is up or when a short ray
// ahead or below touches a wall ("Vertical") or the road ("Ground"). While
// flying, the coordinate across the face the runner is on stays with the
// runner's own steering.

#include <limits>
#include <optional>

#include "jumping/ParabolaFly.h"
#include "platform/core/Component.h"

class MoveHero;

class ParabolaController : public cd::Component {
  CD_COMPONENT(ParabolaController)
 public:
  cd::Ref<MoveHero> _playerMove;
  /// Travel speed: each arc lasts its length ÷ Speed seconds. Read when a
  /// flight starts, so a change counts from the next StartJump.
  float Speed = 1.0f;
  cd::Ref<cd::GameObject> ParabolaRoot;
  /// When false, StartJump builds the path and leaves the hero where it is.
  bool Autostart = true;
  /// A flight is running (only once a path exists).
  bool Animation = true;
  /// Origin of the ray ahead.
  cd::Ref<cd::GameObject> Ray;
  float animationTime = std::numeric_limits<float>::max();
  /// The current path; empty until the first StartJump.
  std::optional<ParabolaFly> parabolaFly;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Builds a new path from ParabolaRoot (throws ParabolaPointsError on an
  /// even point count, leaving the flight as it was); with Autostart, flies
  /// it from point 0 at once, also in the middle of another flight.
  void StartJump();
  /// Flies the current path from point 0 with the current Speed.
  void FollowParabola();
  void RefreshTransforms(float speed);

  bool flying() const { return Animation && parabolaFly.has_value(); }

 private:
  // The first path is built here, in storage reserved at Start; later jumps
  // rebuild the current path in place, so a jump allocates nothing.
  ParabolaFly firstPath_;
  void ReserveFirstPath();
  void PlaceOnPath(cd::Vector3 q);
  /// The contact rays: true when a wall or the road ends the flight.
  bool TouchesAhead() const;
  bool TouchesBelow() const;
};
