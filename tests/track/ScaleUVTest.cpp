// The UV scaler: the stretch follows the helper's local z, only when it
// changes, through the renderer's own parameters, and already at scene load.

#include <gtest/gtest.h>

#include "platform/core/Asset.h"
#include "platform/core/Lifecycle.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/TestWorld.h"
#include "track/ScaleUV.h"

namespace {

using cd::GameObject;
using cd::Vector3;

TEST(ScaleUV, FollowsTheHelpersLocalZOnlyWhenItMoves) {
  cd::test::TestWorld world("Test", cd::test::TestWorld::AssetsDir());
  // The base is shifted along x only, so a helper under it has the same z in world and local
  // terms, which the world-space move further down relies on.
  GameObject* base = world.Create("Base", {5, 0, 0});
  GameObject* road = world.Create("Road");
  road->SetParent(base, false);
  // A stretch writes 1, 1 and the helper's z, so a starting scale of 2 on each axis shows up a
  // write that should not have happened.
  road->setLocalScale({2, 2, 2});
  auto* renderer = road->AddComponent<cd::MeshRenderer>();
  auto material = cd::AssetCache::Load<cd::Material>("materials/Wall.yaml");
  renderer->setSharedMaterial(material);
  GameObject* helper = world.Create("Helper");
  helper->SetParent(base, false);
  auto* scaler = road->AddComponent<ScaleUV>();
  scaler->_helper = helper;

  world.Step(3);
  EXPECT_EQ(road->localScale(), Vector3(2, 2, 2)) << "a helper at z 0 is where the last stretch left it";
  EXPECT_TRUE(renderer->propertyBlock().empty());

  // The x of 3 and y of 1 are there to be ignored: only the 4 reaches the road's scale and the
  // texture parameter.
  helper->setLocalPosition({3, 1, 4});
  world.Step();
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 4));
  EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat("_ScaleU"), 4.0f);
  EXPECT_FLOAT_EQ(material->GetFloat("_ScaleU"), 1.0f) << "the shared material is left alone";

  // The scale is changed behind the scaler's back. Were it rewritten each frame, the 9 would turn
  // back into 4.
  road->setLocalScale({1, 1, 9});
  world.Step();
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 9)) << "an unmoved helper writes nothing";
  helper->setPosition({0, 0, 7.5f});  // world z 7.5 is local z 7.5 under a base moved along x only
  world.Step();
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 7.5f));
  EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat("_ScaleU"), 7.5f);
}

// A scaler sleeps once it has followed; only its helper's own moves wake it.
TEST(ScaleUV, SleepsUntilItsHelperMoves) {
  cd::test::TestWorld world("Test", cd::test::TestWorld::AssetsDir());
  GameObject* base = world.Create("Base");
  GameObject* road = world.Create("Road");
  road->SetParent(base, false);
  road->AddComponent<cd::MeshRenderer>();
  GameObject* helper = world.Create("Helper");
  helper->SetParent(base, false);
  helper->setLocalPosition({0, 0, 2});
  auto* scaler = road->AddComponent<ScaleUV>();
  scaler->_helper = helper;

  world.Step(2);
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 2));
  EXPECT_FALSE(scaler->enabled()) << "nothing to follow: asleep";
  // The helper's world z goes from 2 to 42 here while its local z stays 2.
  base->setPosition({0, 0, 40});
  world.Step();
  EXPECT_FALSE(scaler->enabled()) << "a move of the helper's parent leaves its local z alone";

  helper->setLocalPosition({0, 0, 6});
  world.Step();
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 6)) << "a helper moved at run time is followed";
  EXPECT_FALSE(scaler->enabled());

  // The scaler is already asleep, so setEnabled(false) alone would not change its flag. Turning it
  // on first makes the switch-off a real change, to be told apart from its own sleep.
  scaler->setEnabled(true);  // a script's own choice: on, then off
  scaler->setEnabled(false);
  world.Step();
  helper->setLocalPosition({0, 0, 8});
  world.Step();
  EXPECT_FALSE(scaler->enabled()) << "a scaler a script turned off stays off";
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 6));

  GameObject* other = world.Create("Other");
  other->SetParent(base, false);
  other->setLocalPosition({0, 0, 3});
  // The new helper's z of 3 differs from the last stretch (6) and from the old helper's z (8), so
  // the resulting scale tells which one was read.
  scaler->_helper = other;
  scaler->setEnabled(true);
  world.Step();
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 3)) << "a helper given in code is followed once enabled";
  helper->setLocalPosition({0, 0, 9});
  world.Step();
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 3)) << "the old helper no longer wakes it";
  other->setLocalPosition({0, 0, 5});
  world.Step();
  EXPECT_EQ(road->localScale(), Vector3(1, 1, 5));

  // No expectation follows: the frames only have to run through. A listener left on the helper
  // would be called for a scaler that is gone.
  cd::Destroy(road);  // its listener goes with it
  world.Step();
  other->setLocalPosition({0, 0, 1});
  world.Step();
}

TEST(ScaleUV, AScenesStretchesAreInPlaceWhenItWakes) {
  cd::test::TestWorld world("Test", cd::test::TestWorld::AssetsDir());
  // The scaler names its helper by id, and object 3 comes after it in the text, so the reference
  // has to be resolved before the stretch can be right.
  world.LoadYaml(R"(objects:
  - id: 1
    name: Wall
    children:
      - id: 2
        name: Mesh
        components:
          - {type: MeshRenderer, mesh: box, materials: [materials/Wall.yaml]}
          - {type: ScaleUV, _helper: 3}
      - id: 3
        name: Helper
        position: [0, 0, 3.5]
)");
  // No frame is stepped before these checks, so the stretch they read was written during the load.
  GameObject* mesh = world.scene().FindActiveByName("Mesh");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->localScale(), Vector3(1, 1, 3.5f));
  EXPECT_FLOAT_EQ(mesh->GetComponent<cd::MeshRenderer>()->propertyBlock().GetFloat("_ScaleU"), 3.5f);
}

}  // namespace
