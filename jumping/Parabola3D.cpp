#include "jumping/Parabola3D.h"

#include <cmath>

using cd::Vector3;

namespace {

constexpr float kVerticalTolerance = 0.1f;

float HorizontalDistance(Vector3 p, Vector3 q) { return std::hypot(p.x - q.x, p.z - q.z); }

// A zero-length or undefined direction (a middle point on the chord gives a
// vertex of 0/0) means "no height": the arc falls back to its chord.
Vector3 UnitOrZero(Vector3 v) {
  const float m = v.magnitude();
  if (!(m > 0.00001f)) return Vector3::zero();
  return v / m;
}

}  // namespace

void Parabola3D::Set(Vector3 a, Vector3 b, Vector3 c) {
  A = a;
  B = b;
  C = c;
  tooClose = HorizontalDistance(A, B) < kVerticalTolerance && HorizontalDistance(B, C) < kVerticalTolerance;
  Length = (B - A).magnitude() + (C - B).magnitude();
  if (tooClose) {
    SetNearVertical();
  } else {
    SetNormal();
  }
}

void Parabola3D::SetNormal() {
  // The foot of B on the chord: its distance along the chord and B's height
  // above it are the parabola's middle sample.
  const Vector3 chord = C - A;
  const float chordLength = chord.magnitude();
  const Vector3 dir = UnitOrZero(chord);
  const Vector3 foot = A + dir * Vector3::Dot(B - A, dir);
  parabola2D = Parabola2D(0.0f, 0.0f, (foot - A).magnitude(), (B - foot).magnitude(), chordLength, 0.0f);
  h = UnitOrZero(B - foot) * parabola2D.E.y;
}

void Parabola3D::SetNearVertical() {
  const Vector3 mid = (A + C) * 0.5f;
  const float s1 = A.y <= B.y ? 1.0f : -1.0f;
  const float s2 = A.y <= C.y ? 1.0f : -1.0f;
  parabola2D = Parabola2D(0.0f, 0.0f, 1.0f, s1 * (B - mid).magnitude(), 2.0f, s2 * (C - A).magnitude());
  h = Vector3::up();
}

Vector3 Parabola3D::GetPositionAtTime(float t) const {
  const Vector3 base = A * (1.0f - t) + C * t;
  const float x = tooClose ? t * 2.0f : t * (C - A).magnitude();
  Vector3 p = base + UnitOrZero(h) * parabola2D.f(x);
  if (tooClose) {
    p.x = A.x;
    p.z = A.z;
  }
  return p;
}
