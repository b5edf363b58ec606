/*
 * Plays one hand-made rotation curve at a time and compares every sample with the rotation
 * AuthoredRotation computes from the same Euler keys. The test body builds a clip with one bone
 * and one curve from the case's keys, calls Prepare once the clip is filled in, and then samples
 * 240 times per second. Each case in the list at the end becomes a test of its own, named by its
 * first field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "tests/support/AuthoredRotation.h"

namespace {

using cd::test::AuthoredRotation;

struct CurveCase {
  const char* name;
  std::vector<cd::BoneKey> keys;
};

class RotationCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(RotationCurveTest, PosesAsTheEulerKeysSay) {
  cd::AnimationClip clip;
  clip.curves.push_back({});
  clip.curves[0].bone = 0;
  clip.curves[0].rotation = GetParam().keys;
  clip.curveOfBone = {0};
  // The clip runs 0.1 s past the last key, so times after the last key are compared too. OneKey,
  // with its key at 0.2, is also sampled before its first key.
  clip.length = GetParam().keys.back().time + 0.1f;
  clip.Prepare();
  for (int frame = 0; frame * (1.0f / 240.0f) <= clip.length; ++frame) {
    const float t = static_cast<float>(frame) / 240.0f;
    const cd::Quaternion got = clip.Sample(0, t).rotation;
    const cd::Quaternion want = AuthoredRotation(GetParam().keys, t);
    // Component by component: the same quaternion, not merely the same turn.
    ASSERT_NEAR(got.x, want.x, 1e-5f) << "at " << t;
    ASSERT_NEAR(got.y, want.y, 1e-5f) << "at " << t;
    ASSERT_NEAR(got.z, want.z, 1e-5f) << "at " << t;
    ASSERT_NEAR(got.w, want.w, 1e-5f) << "at " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RotationCurveTest,
    ::testing::Values(
        // Key rotations 0, 360 and 720 are all the same: the spin lives in the angles between.
        CurveCase{"WholeTurnsKeyByKey", {{0, {0, 0, 0}}, {0.5f, {0, 360, 0}}, {1, {0, 720, 0}}}},
        CurveCase{"TwoTurnsInOneStretch", {{0, {0, 0, 0}}, {0.2f, {0, 0, 0}}, {1, {0, 720, 0}}}},
        CurveCase{"BackwardsOverHalfATurn", {{0, {-170, 0, 0}}, {1, {100, 0, 0}}}},
        CurveCase{"EachAngleAloneOverTheOthersHeld",
                  {{0, {40, 15, -8}}, {0.3f, {-50, 15, -8}}, {0.6f, {-50, -30, -8}}, {1, {-50, -30, 150}}}},
        CurveCase{"SeveralAnglesAtOnce", {{0, {0, 0, 12}}, {0.25f, {-10, 0, 0}}, {0.5f, {30, -40, 170}}}},
        CurveCase{"AHeldStretch", {{0, {12, 5, 0}}, {0.6f, {12, 5, 0}}}}, CurveCase{"OneKey", {{0.2f, {0, 0, 5}}}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
