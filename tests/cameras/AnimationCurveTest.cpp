/*
 * Checks what animation curves return between and beyond their keys, how they are read from YAML,
 * and how they arrive through the asset cache. The evaluation tests build curves in code, with
 * each key written as time, value, in tangent and out tangent. The other tests start from text,
 * given straight to the parser or stored in a curves folder. Bad text must raise a DataError whose
 * message opens with file and line, whichever way it came in. Tests that use the cache first
 * create a TestWorld, which stays alive while they load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/anim/AnimationCurve.h"
#include "platform/core/Asset.h"
#include "platform/core/Errors.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::AnimationCurve;
using cd::Keyframe;
using cd::WrapMode;

TEST(AnimationCurve, HermiteBetweenKeys) {
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.0f), 0.0f);
  // With s = 0.25 this is 3 x 0.0625 - 2 x 0.015625 = 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 1.0f);

  AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
  EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 4.0f);

  // Tangents are slopes per unit of time, scaled by the segment's length.
  AnimationCurve sloped({{0, 0, 0, 2}, {2, 0, 0, 0}});
  // Both values are 0, so the first key's out tangent is the only contribution: 0.125 x 2 x 2 =
  // 0.5. Without the scaling by the span it would be 0.25.
  EXPECT_FLOAT_EQ(sloped.Evaluate(1.0f), 0.5f);  // h10(0.5) x span 2 x slope 2

  AnimationCurve three({{0, 0, 0, 0}, {1, 1, 0, 0}, {3, -1, 0, 0}});
  EXPECT_FLOAT_EQ(three.Evaluate(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(three.Evaluate(2.0f), 0.0f);

  const float inf = std::numeric_limits<float>::infinity();
  // An infinite out tangent turns the segment into a step: the value stays 3 right up to the next
  // key and becomes 7 exactly at time 1.
  AnimationCurve stepped({{0, 3, 0, inf}, {1, 7, 0, 0}});
  EXPECT_FLOAT_EQ(stepped.Evaluate(0.99f), 3.0f);
  EXPECT_FLOAT_EQ(stepped.Evaluate(1.0f), 7.0f);

  // A curve without keys evaluates to 0, and one with a single key returns that key's value even
  // far from its time.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
  EXPECT_FLOAT_EQ(AnimationCurve({{5, 2, 0, 0}}).Evaluate(-100.0f), 2.0f);
}

TEST(AnimationCurve, WrapModesBeforeAndAfterTheKeys) {
  struct Case {
    WrapMode mode;
    float t;
    float expected;
  };
  // The line's value equals its time, so each expected number is the wrapped time itself. Loop
  // takes 3.5 to 0.5; PingPong runs back after 1, so 1.25 becomes 2 - 1.25 = 0.75, and it repeats
  // every 2, so 2.25 becomes 0.25.
  const Case cases[] = {
      {WrapMode::Clamp, -0.25f, 0.0f},    {WrapMode::Clamp, 1.25f, 1.0f},     {WrapMode::Loop, -0.25f, 0.75f},
      {WrapMode::Loop, 1.25f, 0.25f},     {WrapMode::Loop, 3.5f, 0.5f},       {WrapMode::PingPong, -0.25f, 0.25f},
      {WrapMode::PingPong, 1.25f, 0.75f}, {WrapMode::PingPong, 2.25f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(cd::WrapModeName(c.mode)) + " at " + std::to_string(c.t));
    AnimationCurve line({{0, 0, 1, 1}, {1, 1, 1, 1}}, c.mode, c.mode);
    EXPECT_NEAR(line.Evaluate(c.t), c.expected, 1e-5f);
  }
  AnimationCurve mixed({{0, 0, 1, 1}, {1, 1, 1, 1}}, WrapMode::Clamp, WrapMode::Loop);
  EXPECT_FLOAT_EQ(mixed.Evaluate(-3.0f), 0.0f);
  // Looping takes 1.5 to 0.5; the clamping used before the keys would give 1 here.
  EXPECT_NEAR(mixed.Evaluate(1.5f), 0.5f, 1e-6f);
}

TEST(AnimationCurve, ParsesKeysAndWrapModes) {
  auto curve = AnimationCurve::Parse(R"(
preWrapMode: PingPong
postWrapMode: Loop
keys:
  - {time: 0, value: 0, outTangent: 1}
  - {time: 1, value: 1, inTangent: 1}
)",
                                     "assets/curves/test.yaml");
  ASSERT_EQ(curve->keys().size(), 2u);
  EXPECT_EQ(curve->preWrapMode(), WrapMode::PingPong);
  EXPECT_EQ(curve->postWrapMode(), WrapMode::Loop);
  EXPECT_FLOAT_EQ(curve->keys()[0].outTangent, 1.0f);
  // A tangent left out of the file is 0.
  EXPECT_FLOAT_EQ(curve->keys()[0].inTangent, 0.0f);
  EXPECT_NEAR(curve->Evaluate(1.5f), 0.5f, 1e-6f);
}

TEST(AnimationCurve, BadFilesNameTheLineAndField) {
  struct Case {
    const char* text;
    const char* where;
    const char* says;
  };
  // The second case shows that equal times are refused too: they must strictly increase. For the
  // unclosed bracket only the file name is pinned, not the line.
  const Case cases[] = {
      {"keys:\n  - {time: 0, value: 0}\n  - {time: 1, value: abc}\n", "f.yaml:3:", "keys[1].value"},
      {"keys:\n  - {time: 1, value: 0}\n  - {time: 1, value: 1}\n", "f.yaml:3:", "must increase"},
      {"keys:\n  - {time: 0, value: 0, speed: 2}\n", "f.yaml:2:", "unknown key 'speed'"},
      {"keys:\n  - {time: 0}\n", "f.yaml:2:", "needs a value"},
      {"postWrapMode: Bounce\nkeys:\n  - {time: 0, value: 0}\n", "f.yaml:1:", "Clamp, Loop, PingPong"},
      {"keys: []\n", "f.yaml:1:", "at least one key"},
      {"keys: [\n", "f.yaml:", ""},
      {"wrap: Clamp\nkeys:\n  - {time: 0, value: 0}\n", "f.yaml:1:", "unknown key 'wrap'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      AnimationCurve::Parse(c.text, "f.yaml");
      // Reached only when Parse accepts the bad text, since a DataError jumps straight to the
      // handler.
      ADD_FAILURE() << "no error";
    } catch (const cd::DataError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(c.where, 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST(AnimationCurve, LoadsFromTheCurvesFolderThroughTheAssetCache) {
  cd::test::TempAssets assets;
  assets.Write("curves/Wobble.yaml", "keys:\n  - {time: 0, value: 0}\n  - {time: 1, value: oops}\n");
  assets.Write("curves/Fine.yaml", "keys:\n  - {time: 0, value: 0}\n  - {time: 2, value: 4, inTangent: 2}\n");
  cd::test::TestWorld world("Test", assets.dir());
  auto fine = cd::AssetCache::Load<AnimationCurve>("curves/Fine.yaml");
  EXPECT_EQ(fine, cd::AssetCache::Load<AnimationCurve>("curves/Fine.yaml"));  // shared
  EXPECT_FLOAT_EQ(fine->Evaluate(2.0f), 4.0f);
  try {
    cd::AssetCache::Load<AnimationCurve>("curves/Wobble.yaml");
    ADD_FAILURE() << "no error";
  } catch (const cd::DataError& e) {
    // Through the cache the message carries the full path, assets folder included, ahead of the
    // line number.
    EXPECT_EQ(std::string(e.what()).rfind(assets.dir() + "/curves/Wobble.yaml:3:", 0), 0u) << e.what();
  }
  EXPECT_EQ(cd::AssetCache::KindName(typeid(AnimationCurve)), "curve");
  bool listed = false;
  // Folder and kind must match in the same entry; the |= keeps an earlier match while the loop
  // goes on.
  for (const auto& [folder, kind] : cd::AssetCache::Folders())
    listed |= folder == "curves" && kind == typeid(AnimationCurve);
  EXPECT_TRUE(listed);
}

TEST(AnimationCurve, TheShippedCurvesLoad) {
  cd::test::TestWorld world;
  for (const char* path :
       {"curves/EaseInOut.yaml", "curves/EaseOut.yaml", "curves/Linear.yaml", "curves/Overshoot.yaml"}) {
    SCOPED_TRACE(path);
    auto curve = cd::AssetCache::Load<AnimationCurve>(path);
    EXPECT_NEAR(curve->Evaluate(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(curve->Evaluate(1.0f), 1.0f, 1e-6f);
  }
  auto overshoot = cd::AssetCache::Load<AnimationCurve>("curves/Overshoot.yaml");
  // Only the ends are held to 0 and 1. In between a curve may go past them, as this one does with
  // 1.12 at 0.7.
  EXPECT_NEAR(overshoot->Evaluate(0.7f), 1.12f, 1e-6f);
}

}  // namespace
