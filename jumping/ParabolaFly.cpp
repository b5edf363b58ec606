/*
 * Turns the point objects under a root into a chain of arcs and samples it by flight time. Build
 * sorts the points and sizes the arc lists but leaves the arcs unfitted. RefreshTransforms has to
 * follow before a position is asked for, since it fills the arcs, their durations and the total.
 * GetPositionAtTime then finds the arc for a time and hands it a progress fraction.
 */
#include "jumping/ParabolaFly.h"

#include <algorithm>
#include <cctype>

#include "platform/core/GameObject.h"

using cd::GameObject;
using cd::Vector3;

namespace {

// std::tolower is undefined for negative values other than EOF, which a signed char gives for
// bytes above 127; hence the cast.
int Fold(char ch) { return std::tolower(static_cast<unsigned char>(ch)); }

}  // namespace

bool ParabolaFly::NameLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
  }
  // A name that is the start of the other, case aside, comes first: "p1" before "P10".
  if (a.size() != b.size()) return a.size() < b.size();
  // Same letters: the first difference in case decides, lower case first.
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) != 0;
  }
  return false;
}

ParabolaFly::ParabolaFly(GameObject& root) { Build(root); }

void ParabolaFly::Reserve(size_t points) {
  found_.reserve(points);
  Points.reserve(points);
  parabolas.reserve(points / 2);
  partDuration.reserve(points / 2);
}

void ParabolaFly::Build(GameObject& root) {
  std::vector<GameObject*>& found = found_;
  found.clear();
  root.ForEachInSubtree(
      [&](GameObject* go) {
        if (go != &root) found.push_back(go);
      },
      /*includeInactive=*/false);
  // A stable insertion sort: a path has a handful of points, and
  // std::stable_sort would take a scratch buffer from the heap every jump.
  for (size_t i = 1; i < found.size(); ++i) {
    // Swapping only on strictly less keeps equal names in the order the subtree walk found them.
    for (size_t j = i; j > 0 && NameLess(found[j]->name(), found[j - 1]->name()); --j) {
      std::swap(found[j], found[j - 1]);
    }
  }
  // Zero points count as even and throw too, so the subtraction below cannot wrap. Five points
  // give two arcs.
  if (found.size() % 2 == 0) throw ParabolaPointsError();
  Points.clear();
  for (GameObject* go : found) Points.emplace_back(go);
  const size_t arcs = (found.size() - 1) / 2;
  parabolas.assign(arcs, Parabola3D());
  partDuration.assign(arcs, 0.0f);
  completeDuration = 0.0f;
}

void ParabolaFly::RefreshTransforms(float speed) {
  if (speed <= 0.0f) speed = 1.0f;
  completeDuration = 0.0f;
  for (size_t i = 0; i < parabolas.size(); ++i) {
    parabolas[i].Set(Points[2 * i]->position(), Points[2 * i + 1]->position(), Points[2 * i + 2]->position());
    partDuration[i] = parabolas[i].Length / speed;
    completeDuration += partDuration[i];
  }
}

std::pair<int, float> ParabolaFly::GetParabolaIndexAtTime(float time) const {
  if (parabolas.empty()) return {-1, 0.0f};
  size_t i = 0;
  float r = time;
  // With durations 2 and 3, time 2 is still arc 0, time 4 is arc 1 with 2 left, and time 7 is arc
  // 1 with 5 left, which becomes progress 5/3.
  while (i + 1 < parabolas.size() && r > partDuration[i]) {
    r -= partDuration[i];
    ++i;
  }
  return {static_cast<int>(i), r};
}

Vector3 ParabolaFly::GetPositionAtTime(float time) const {
  auto [i, r] = GetParabolaIndexAtTime(time);
  if (i < 0) return Points.empty() ? Vector3::zero() : Points[0]->position();
  // A zero-length arc (all three points on one spot) is over at once.
  const float d = partDuration[i];
  const float t = d > 0.0f ? r / d : 1.0f;
  return parabolas[i].GetPositionAtTime(t);
}
