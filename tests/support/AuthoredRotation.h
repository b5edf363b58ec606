#pragma once
// The oracle clip sampling is checked against: what clips are authored as.

#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace cd::test {

/// Each Euler angle blended on its own between the keys, then the blend
/// turned into a rotation.
inline Quaternion AuthoredRotation(const std::vector<BoneKey>& keys, float t) {
  if (t <= keys.front().time) return Quaternion::Euler(keys.front().value);
  if (t >= keys.back().time) return Quaternion::Euler(keys.back().value);
  std::size_t hi = 1;
  while (keys[hi].time < t) ++hi;
  const BoneKey& a = keys[hi - 1];
  const BoneKey& b = keys[hi];
  return Quaternion::Euler(Vector3::LerpUnclamped(a.value, b.value, (t - a.time) / (b.time - a.time)));
}

}  // namespace cd::test
