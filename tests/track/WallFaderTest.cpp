// Fading walls: who starts a fade, the material switch, the fade's frames,
// and what a fading wall looks like on screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Window.h"
#include "tests/runners/RunnerWorld.h"
#include "track/WallFader.h"

namespace {

using cd::GameObject;
using cd::Material;
using cd::Vector3;
using runner_test::Runner;
using runner_test::RunnerWorld;

// A wall of two meshes under one fader, built with a material of its own so
// that the test sees what the fader writes into it.
struct FadingWall {
  explicit FadingWall(cd::test::TestWorld& world, Vector3 at = {0, 1, 20}) {
    // A clone, so that writes to it stay out of the cached asset and a pointer comparison can tell
    // the built material from the fade.
    built = cd::AssetCache::Load<Material>("materials/WallFade.yaml")->Clone();
    fade = cd::AssetCache::Load<Material>("materials/WallFade.yaml");
    GameObject* root = world.Create("Wall", at);
    // Both meshes share the one built material, so a single value read from it speaks for the
    // whole wall.
    for (const char* name : {"Front", "Back"}) {
      GameObject* mesh = world.Create(name);
      mesh->SetParent(root, false);
      auto* r = mesh->AddComponent<cd::MeshRenderer>();
      r->setSharedMaterial(built);
      meshes.push_back(r);
    }
    // The renderers are not handed to the fader. They are in place under its root before it is
    // added, and the tests step a frame before they trigger it.
    fader = root->AddComponent<WallFader>();
    fader->_wallFade = fade;
  }
  std::shared_ptr<Material> built;
  std::shared_ptr<Material> fade;
  // Plain pointers to components of the world's objects: use them only while that world lives.
  std::vector<cd::MeshRenderer*> meshes;
  WallFader* fader = nullptr;
};

TEST(WallFader, TheHerosEntrySwitchesToTheFadeAndFadesWithinAnEighthOfASecond) {
  RunnerWorld w;
  Runner hero = w.AddRunner("Hero", 0, 0);
  FadingWall wall(w.world);
  w.Step();
  ASSERT_EQ(wall.fader->meshRenderers.size(), 2u);
  EXPECT_FALSE(wall.fader->enabled()) << "an untriggered fader sleeps after its first frame";

  // The trigger is called directly, so the fade starts at a known frame without waiting for
  // physics contact.
  wall.fader->OnTriggerEnter(hero.go->GetComponent<cd::Collider>());
  EXPECT_TRUE(wall.fader->enabled()) << "woken by its trigger";
  for (cd::MeshRenderer* r : wall.meshes) EXPECT_EQ(r->sharedMaterial(), wall.fade) << "the asset itself, shared";
  // Each frame takes off 8/60: frame 1 leaves about 0.867 and frame 7 about 0.067, still above
  // zero.
  for (int frame = 1; frame <= 7; ++frame) {
    w.Step();
    EXPECT_FLOAT_EQ(wall.fade->GetFloat("_Opaque"), 1.0f - 8.0f * frame / 60.0f) << "frame " << frame;
  }
  EXPECT_GT(wall.fader->opaque, 0.0f);
  // The 8th step gives 1 - 64/60, about -0.067. The fader's own value may end below zero, but the
  // material must read exactly 0.
  w.Step();
  EXPECT_LE(wall.fader->opaque, 0.0f) << "gone in the 8th frame";
  EXPECT_FLOAT_EQ(wall.fade->GetFloat("_Opaque"), 0.0f);
  const float stopped = wall.fader->opaque;
  w.Step(5);
  EXPECT_FLOAT_EQ(wall.fader->opaque, stopped);

  // Entering again starts over from opaque.
  wall.fader->OnTriggerEnter(hero.go->GetComponent<cd::Collider>());
  w.Step();
  EXPECT_FLOAT_EQ(wall.fade->GetFloat("_Opaque"), 1.0f - 8.0f / 60.0f);
}

TEST(WallFader, OnlyTheHeroStartsAFadeAndAnUntriggeredWallStaysOpaque) {
  RunnerWorld w;
  // Each of the three resembles the hero in part: the stranger is added like one but tagged Enemy,
  // and the prop has the Player tag but is only a box.
  Runner rival = w.AddRunner("Rival", 0, 0, 0, /*isEnemy=*/true);
  Runner stranger = w.AddRunner("Stranger", 1, 0);
  stranger.go->setTag("Enemy");
  GameObject* prop = w.AddBox("Prop", "Player", {0, 1, 40}, {1, 1, 1});
  FadingWall wall(w.world);
  // Set before the first frame, so the 1.0 expected later cannot be a value that was there from
  // the start.
  wall.built->SetFloat("_Opaque", 0.3f);
  w.Step();
  for (GameObject* go : {rival.go, stranger.go, prop}) {
    SCOPED_TRACE(go->name());
    wall.fader->OnTriggerEnter(go->GetComponent<cd::Collider>());
    // Had a fade begun, three frames would have brought opaque down to 0.6.
    w.Step(3);
    EXPECT_FLOAT_EQ(wall.fader->opaque, WallFader::kUntriggered);
    for (cd::MeshRenderer* r : wall.meshes) EXPECT_EQ(r->sharedMaterial(), wall.built);
    EXPECT_FLOAT_EQ(wall.built->GetFloat("_Opaque"), 1.0f) << "written opaque at its first frame";
  }
}

TEST(WallFader, TheHeroRunningIntoTheTriggerStartsTheFade) {
  RunnerWorld w;
  Runner hero = w.AddRunner("Hero", 0, 0, 8);
  FadingWall wall(w.world, {0, 1, 4});
  // The volume sits on the wall's root at z 4 and is 1 deep, so its near side is at z 3.5. The
  // hero's centre is still short of that when the capsule touches it, hence the 3.1 below.
  auto* volume = wall.fader->gameObject()->AddComponent<cd::BoxCollider>();
  volume->setSize({4, 2, 1});
  volume->setIsTrigger(true);
  int framesToTrigger = 0;
  // The untriggered value marks the wait, and the limit of 120 frames ends the loop if the trigger
  // never fires.
  while (wall.fader->opaque == WallFader::kUntriggered && framesToTrigger < 120) {
    w.Step();
    ++framesToTrigger;
  }
  EXPECT_NEAR(hero.go->position().z, 3.1f, 0.3f) << "the capsule reached the volume";
  EXPECT_LT(wall.fader->opaque, 1.0f);
}

// What the camera behind the hero sees through a wall that is fading.
TEST(WallFader, AFadingWallShowsTheSkyThroughIt) {
  constexpr int kWidth = 160, kHeight = 90;
  RunnerWorld w;
  std::string error;
  if (!cd::Window::OpenOffscreen(kWidth, kHeight, &error))
    GTEST_SKIP() << "EGL cannot start on this machine: " << error;
  // Made only once the window is open, it closes it on every way out. The inner block ends first,
  // so the wall's material references are dropped before the window closes.
  struct CloseWindow {
    ~CloseWindow() { cd::Window::Close(); }
  } closeWindow;
  {
    cd::RenderSettings::SetFog(false, 100, 200);
    w.camera->setPosition({0, 1, -5});
    auto* camera = w.camera->AddComponent<cd::Camera>();
    camera->background = cd::Color(0, 0, 1);
    Runner hero = w.AddRunner("Hero", 0, -20);  // behind the camera: only the wall in view
    FadingWall wall(w.world, {0, 1, 0});
    wall.meshes[0]->gameObject()->setLocalScale({2, 2, 0.2f});
    // The second mesh lies in the same place as the first. Drawn too, it would blend twice and let
    // only about 0.28 of the sky through instead of 0.53.
    wall.meshes[1]->gameObject()->SetActive(false);
    wall.meshes[1]->gameObject()->SetParent(nullptr);

    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    auto wallPixel = [&] {
      EXPECT_TRUE(cd::Window::ReadPixels(pixels, width, height, &error)) << error;
      // A point off the wall's centre, on the side facing the camera: the mesh is 0.2 deep around
      // z 0, so that side is at -0.1.
      Vector3 s = camera->WorldToScreenPoint({0.6f, 1.4f, -0.1f});
      // Screen y counts up from the bottom while the pixel rows run from the top, so y 60 of 90
      // reads row 29. Each pixel takes four bytes.
      const std::uint8_t* p =
          &pixels[(static_cast<std::size_t>(height - 1 - static_cast<int>(s.y)) * width + static_cast<int>(s.x)) * 4];
      return std::vector<int>{p[0], p[1], p[2]};
    };
    w.Step();
    std::vector<int> opaque = wallPixel();
    EXPECT_GT(opaque[0], 120) << "the wall itself before the hero arrives";

    wall.fader->OnTriggerEnter(hero.go->GetComponent<cd::Collider>());
    w.Step(4);  // opaque 1 - 32/60
    std::vector<int> fading = wallPixel();
    // Alpha is about 0.467. An opaque red of 150 should drop to 70, and a blue of 30 should rise
    // to 14 + 136 = 150.
    const float alpha = 1.0f - 32.0f / 60.0f;
    EXPECT_NEAR(fading[0], opaque[0] * alpha, 6) << "red fades with the wall";
    EXPECT_NEAR(fading[2], opaque[2] * alpha + 255 * (1 - alpha), 6) << "the blue sky shows through";

    // Ten frames in all, past the 8 that a full fade takes, so nothing of the wall's colour may
    // remain.
    w.Step(6);
    std::vector<int> gone = wallPixel();
    EXPECT_LE(std::abs(gone[0] - 0) + std::abs(gone[2] - 255), 6) << "only the sky";
  }
}

}  // namespace
