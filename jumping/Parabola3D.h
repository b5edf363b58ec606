#pragma once
// One jump arc through three points in space: it leaves A, passes over B and
// comes down at C. The height above the chord A–C comes from a plane parabola;
// three points stacked almost vertically make a straight up-and-down arc.

#include "jumping/Parabola2D.h"
#include "platform/math/Vector3.h"

class Parabola3D {
 public:
  Parabola3D() = default;
  Parabola3D(cd::Vector3 a, cd::Vector3 b, cd::Vector3 c) { Set(a, b, c); }

  /// Captures the three world positions and fits the arc through them.
  void Set(cd::Vector3 a, cd::Vector3 b, cd::Vector3 c);
  /// The arc at progress t (0 at A, 1 at C); t outside 0..1 extrapolates.
  cd::Vector3 GetPositionAtTime(float t) const;

  cd::Vector3 A;
  cd::Vector3 B;
  cd::Vector3 C;
  /// |B − A| + |C − B|: what the flight time is measured against.
  float Length = 0.0f;
  Parabola2D parabola2D;
  /// Only its direction counts: the side of the chord the height goes to.
  cd::Vector3 h;
  bool tooClose = false;

 private:
  void SetNormal();
  void SetNearVertical();
};
