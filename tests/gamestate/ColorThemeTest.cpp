// The colour themes: what each one recolours, in which slot order, what it
// leaves alone, and which theme a freshly started level scene puts back on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamestate/Buttons.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "gamestate/Markers.h"
#include "platform/core/Trace.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Text.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::MeshRenderer;
using MaterialRef = std::shared_ptr<cd::Material>;
using Slots = std::vector<MaterialRef>;

// Each call makes a new material, and slots compare by shared pointer, so two slots are equal only
// when they hold the very same object.
MaterialRef NewMaterial() { return std::make_shared<cd::Material>(); }

// One level root's worth of themed objects.
struct Themed {
  GameObject* root = nullptr;
  MeshRenderer* road = nullptr;
  // First child of the road. It takes the theme's roadmat, while the road itself takes mat.
  MeshRenderer* stripe = nullptr;
  MeshRenderer* roadSecondChild = nullptr;  // only the first child is the road's detail
  MeshRenderer* city = nullptr;
  MeshRenderer* bend = nullptr;
  // Sits two levels below the threshold object, under Frame, so a theme has to look deeper than
  // the direct children to find it.
  cd::SkinnedMeshRenderer* arch = nullptr;
  MeshRenderer* thresholdOwn = nullptr;  // a plain renderer on the threshold object itself
  MeshRenderer* finish = nullptr;
};

// A level scene as the themes see it: the game state, the registry with the
// three theme cameras and nine materials, one active and one inactive level
// root holding roads, city blocks, a bend, a threshold and a finish mesh (and
// a road and a block without renderers), and the HUD's Buttons.
class ThemeWorld {
 public:
  // Builds and activates the scene but does not step it, so a test can still act between
  // activation and the first frame. The camera number goes into the game state before activation
  // because the start reads it to choose a theme.
  explicit ThemeWorld(int camNumber = 0) {
    cd::Trace::CaptureInMemory();
    cd::Scene& scene = world.scene();
    // Holds back waking until Activate() below. Without it the registry would wake before its
    // cameras, materials and level roots are set.
    scene.BeginLoading();
    state = world.Create("GameManager")->AddComponent<GameManager>();
    state->setCamNumber(camNumber);
    // Slots run from 1 to 3 so a theme number indexes the arrays directly; entry 0 stays empty.
    for (int n = 1; n <= 3; ++n) {
      mat[n] = NewMaterial();
      roadmat[n] = NewMaterial();
      citymat[n] = NewMaterial();
    }
    cameras[1] = world.Create("MainCamera");
    cameras[2] = world.Create("MainCameraCol2");
    cameras[3] = world.Create("MainCameraCol3");
    // Only the first camera begins active, which is also the state expected when no theme is
    // remembered.
    cameras[2]->SetActive(false);
    cameras[3]->SetActive(false);
    on = AddLevel("LevelOn");
    off = AddLevel("LevelOff");
    buttons = world.Create("Buttons")->AddComponent<Buttons>();

    auto* r = world.Create("GameAssets")->AddComponent<GameAssets>();
    r->setMainCamRig(world.Create("MainCamRig"));
    r->setSecondCamRig(world.Create("SecondCamRig"));
    r->setLevels({on.root, off.root});  // level 1: the second root is laid out inactive
    r->setLevelNumber(world.Create("LevelCount")->AddComponent<cd::Text>());
    r->setMainCamera(cameras[1]);
    r->setMainCameraCol2(cameras[2]);
    r->setMainCameraCol3(cameras[3]);
    r->setMat1(mat[1]);
    r->setMat2(mat[2]);
    r->setMat3(mat[3]);
    r->setRoadmat1(roadmat[1]);
    r->setRoadmat2(roadmat[2]);
    r->setRoadmat3(roadmat[3]);
    r->setCitymat1(citymat[1]);
    r->setCitymat2(citymat[2]);
    r->setCitymat3(citymat[3]);
    scene.Activate();
  }

  // Goes through the same Buttons methods the HUD has. A number outside 1 to 3 does nothing.
  void Apply(int theme) {
    if (theme == 1) buttons->Col1();
    if (theme == 2) buttons->Col2();
    if (theme == 3) buttons->Col3();
  }

  /// Every themed renderer still has the slots the scene was built with.
  void ExpectBuiltLook(const Themed& t, const std::string& where) const {
    // Both roots are built from the same four materials, so one check serves either level. The
    // road's second child and the threshold's own renderer are not compared here.
    EXPECT_EQ(t.road->sharedMaterials(), Slots({built, builtExtra})) << where;
    EXPECT_EQ(t.stripe->sharedMaterials(), Slots({builtDetail})) << where;
    EXPECT_EQ(t.city->sharedMaterials(), Slots({builtCity})) << where;
    EXPECT_EQ(t.bend->sharedMaterials(), Slots({builtDetail})) << where;
    EXPECT_EQ(t.arch->sharedMaterials(), Slots({built})) << where;
    EXPECT_EQ(t.finish->sharedMaterials(), Slots({built})) << where;
  }

  // Declared before everything that points into it, so it is constructed first and destroyed last.
  cd::test::TestWorld world;
  GameManager* state = nullptr;
  Buttons* buttons = nullptr;
  GameObject* cameras[4] = {};
  MaterialRef mat[4], roadmat[4], citymat[4];
  // These initialisers run before the constructor body, so the materials exist by the time
  // AddLevel() hands them out.
  MaterialRef built = NewMaterial();
  MaterialRef builtExtra = NewMaterial();
  MaterialRef builtDetail = NewMaterial();
  MaterialRef builtCity = NewMaterial();
  Themed on;
  Themed off;

 private:
  // Returns the new child, so calls can be nested to build a deeper branch, as the arch under
  // Frame does.
  GameObject* Child(GameObject* parent, const std::string& name, const std::string& tag = "Untagged") {
    GameObject* go = world.Create(name);
    go->SetParent(parent, false);
    go->setTag(tag);
    return go;
  }
  template <class R = MeshRenderer>
  R* Renderer(GameObject* go, Slots slots) {
    R* r = go->AddComponent<R>();
    r->setSharedMaterials(std::move(slots));
    return r;
  }

  // Makes one object of each themed kind plus a bare twin without a renderer for each. It is
  // called while the scene is loading, so nothing here wakes until the constructor activates the
  // scene.
  Themed AddLevel(const std::string& name) {
    Themed t;
    t.root = world.Create(name);
    GameObject* road = Child(t.root, "Road", "Ground");
    t.road = Renderer(road, {built, builtExtra});
    // Must be created before Kerb: the themes recolour only the road's first child, and creation
    // order decides which one that is.
    t.stripe = Renderer(Child(road, "Stripe"), {builtDetail});
    t.roadSecondChild = Renderer(Child(road, "Kerb"), {builtDetail});
    Child(t.root, "BareRoad", "Ground");
    t.city = Renderer(Child(t.root, "Block", "City"), {builtCity});
    Child(t.root, "BareBlock", "City");
    GameObject* bend = Child(t.root, "Bend");
    t.bend = Renderer(bend, {builtDetail});
    bend->AddComponent<Bend>();
    GameObject* threshold = Child(t.root, "Threshold");
    threshold->AddComponent<Threshold>();
    // Shares its object with the Threshold marker but has to keep builtDetail, which shows that a
    // theme changes the skinned renderer below and not this one.
    t.thresholdOwn = Renderer(threshold, {builtDetail});
    t.arch = Renderer<cd::SkinnedMeshRenderer>(Child(Child(threshold, "Frame"), "Arch"), {built});
    GameObject* finish = Child(t.root, "FinishBanner");
    t.finish = Renderer(finish, {built});
    finish->AddComponent<FinishMesh>();
    // Markers without the renderer their step needs are skipped.
    Child(t.root, "BareBend")->AddComponent<Bend>();
    Child(t.root, "BareThreshold")->AddComponent<Threshold>();
    Child(t.root, "BareFinish")->AddComponent<FinishMesh>();
    return t;
  }
};

// One theme with the fog it should set. Bytes become fractions of 255, so a red of 65 is expected
// as about 0.2549.
struct ThemeCase {
  int theme;
  int r, g, b;  // fog colour bytes
};

void ExpectFog(const ThemeCase& c) {
  // The fog is a global setting, not part of a scene, so this reads whatever was set last. The
  // tolerance is far below one byte step, about 0.0039.
  cd::Color fog = cd::RenderSettings::FogColor();
  EXPECT_NEAR(fog.r, c.r / 255.0f, 1e-6f) << "theme " << c.theme;
  EXPECT_NEAR(fog.g, c.g / 255.0f, 1e-6f) << "theme " << c.theme;
  EXPECT_NEAR(fog.b, c.b / 255.0f, 1e-6f) << "theme " << c.theme;
  EXPECT_EQ(fog.a, 1.0f);
}

// Each theme gets a fresh world and is applied on top of another one, so the checks also show that
// nothing of the earlier theme is left in the slots.
TEST(ColorTheme, EachThemeRecoloursTheActiveLevelInItsSlotOrder) {
  const ThemeCase cases[] = {{1, 65, 238, 255}, {2, 253, 178, 195}, {3, 184, 96, 253}};
  for (const ThemeCase& c : cases) {
    ThemeWorld w;
    // Lets the start run first. With camera number 0 it applies no theme, so the look seen below
    // comes from the two Apply() calls alone.
    w.world.Step();
    // Theme 1 uses the roads an earlier theme found; 2 and 3 search again.
    w.Apply(c.theme == 1 ? 2 : 3);
    w.Apply(c.theme);
    const int n = c.theme;
    EXPECT_EQ(w.state->CamNumber(), n);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(w.cameras[k]->activeSelf(), k == n) << "theme " << n << " camera " << k;
    ExpectFog(c);

    const Themed& t = w.on;
    // Only slot 0 of the road is replaced; its extra material stays in slot 1.
    EXPECT_EQ(t.road->sharedMaterials(), Slots({w.mat[n], w.builtExtra})) << "theme " << n;
    EXPECT_EQ(t.stripe->sharedMaterials(), Slots({w.roadmat[n]})) << "theme " << n;
    EXPECT_EQ(t.roadSecondChild->sharedMaterials(), Slots({w.builtDetail})) << "theme " << n;
    EXPECT_EQ(t.city->sharedMaterials(), Slots({w.citymat[n]})) << "theme " << n;
    // The bend was built with one slot and ends with two, roadmat before mat. The arch and the
    // finish mesh take the same pair the other way round, so swapping the order would show here.
    EXPECT_EQ(t.bend->sharedMaterials(), Slots({w.roadmat[n], w.mat[n]})) << "theme " << n;
    EXPECT_EQ(t.arch->sharedMaterials(), Slots({w.mat[n], w.roadmat[n]})) << "theme " << n;
    EXPECT_EQ(t.thresholdOwn->sharedMaterials(), Slots({w.builtDetail})) << "theme " << n;
    EXPECT_EQ(t.finish->sharedMaterials(), Slots({w.mat[n], w.roadmat[n]})) << "theme " << n;
    // Block and BareBlock of the active level make 2. Counting the inactive level as well would
    // give 4.
    EXPECT_EQ(w.buttons->City.size(), 2u) << "the active city blocks, renderer or not";
    EXPECT_EQ(w.buttons->Roads.size(), 2u) << "the active roads, renderer or not";

    w.ExpectBuiltLook(w.off, "inactive level, theme " + std::to_string(n));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(w.world.logs().empty()) << w.world.logs().front();
  }
}

// Col1() does not search for roads; it recolours those already in the Roads list. As the first
// theme applied it finds that list empty, so road and stripe keep their built materials while
// city, bend, arch and finish still change.
TEST(ColorTheme, ThemeOneFirstKeepsTheRoadsOfAnEmptyStoredList) {
  ThemeWorld w;
  w.world.Step();
  w.buttons->Col1();
  EXPECT_TRUE(w.buttons->Roads.empty());
  EXPECT_EQ(w.on.road->sharedMaterials(), Slots({w.built, w.builtExtra}));
  EXPECT_EQ(w.on.stripe->sharedMaterials(), Slots({w.builtDetail}));
  EXPECT_EQ(w.on.city->sharedMaterials(), Slots({w.citymat[1]}));
  EXPECT_EQ(w.on.bend->sharedMaterials(), Slots({w.roadmat[1], w.mat[1]}));
  EXPECT_EQ(w.on.arch->sharedMaterials(), Slots({w.mat[1], w.roadmat[1]}));
  EXPECT_EQ(w.on.finish->sharedMaterials(), Slots({w.mat[1], w.roadmat[1]}));
  ExpectFog({1, 65, 238, 255});
}

// Covers a remembered 3, a remembered 2, and the values 0 and 1 that apply nothing. No button is
// pressed: any change comes from the first step.
TEST(ColorTheme, ALevelSceneStartsWithTheRememberedTheme) {
  {
    ThemeWorld w(3);
    // Restarts the capture that the constructor began, so the lines counted below come from the
    // step alone.
    cd::Trace::CaptureInMemory();  // what the start does, not the set-up
    w.world.Step();
    EXPECT_EQ(w.state->CamNumber(), 3);
    EXPECT_TRUE(w.cameras[3]->activeSelf());
    EXPECT_FALSE(w.cameras[1]->activeSelf());
    EXPECT_EQ(w.on.bend->sharedMaterials(), Slots({w.roadmat[3], w.mat[3]}));
    ExpectFog({3, 184, 96, 253});
    // Theme 2 would have shown its camera on the way.
    int col2Shown = 0;
    int col3Shown = 0;
    for (const std::string& line : cd::Trace::Lines()) {
      // find() compared with npos gives a bool that adds 0 or 1, so this counts the trace lines
      // that switch the camera on. Lines that switch it off carry false and do not match.
      col2Shown += line.find("\"obj\":\"MainCameraCol2\",\"value\":true") != std::string::npos;
      col3Shown += line.find("\"obj\":\"MainCameraCol3\",\"value\":true") != std::string::npos;
    }
    EXPECT_EQ(col2Shown, 0);
    // Exactly one, so the start applies the theme directly and does not repeat it.
    EXPECT_EQ(col3Shown, 1);
  }
  {
    ThemeWorld w(2);
    w.world.Step();
    EXPECT_EQ(w.state->CamNumber(), 2);
    EXPECT_TRUE(w.cameras[2]->activeSelf());
    EXPECT_FALSE(w.cameras[3]->activeSelf());
    EXPECT_EQ(w.on.finish->sharedMaterials(), Slots({w.mat[2], w.roadmat[2]}));
    EXPECT_EQ(w.on.road->sharedMaterials(), Slots({w.mat[2], w.builtExtra}));
    ExpectFog({2, 253, 178, 195});
  }
  for (int remembered : {0, 1}) {
    // No theme: the scene keeps the look it was built with, theme 1 included.
    ThemeWorld w(remembered);
    // Read before the first step and compared with itself afterwards, so the check needs no fixed
    // colour and sees only what the start changes.
    const cd::Color fog = cd::RenderSettings::FogColor();
    w.world.Step();
    EXPECT_EQ(w.state->CamNumber(), remembered);
    EXPECT_TRUE(w.cameras[1]->activeSelf());
    EXPECT_EQ(cd::RenderSettings::FogColor(), fog);
    w.ExpectBuiltLook(w.on, "theme " + std::to_string(remembered) + " at start");
  }
}

}  // namespace
