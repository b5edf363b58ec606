/*
 * Feeds small YAML texts and the project's own material files through the material parser, the
 * asset cache and the scene loader, then checks the values, sharing and error messages that come
 * out. Parser tests call Material::Parse directly with a made-up path, which matters only as the
 * prefix of error messages. Tests that go through the cache or a scene first build a TestWorld,
 * because it supplies the asset root that relative paths are resolved against. The later tests
 * cover float access by id and by name, and how a renderer moves from a shared material to a copy
 * of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/core/Asset.h"
#include "platform/core/Errors.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/TestWorld.h"

namespace cd {
namespace {

struct BadMaterial {
  const char* text;
  // Ends in a colon so that a prefix match is exact: "1:1:" does not accept a message placed at
  // 1:12.
  const char* where;   // FILE:LINE:COLUMN the message starts with
  const char* reason;  // part of the message
};

class MaterialErrors : public ::testing::TestWithParam<BadMaterial> {
 protected:
  test::TestWorld world;  // the asset root, for texture paths
};

TEST_P(MaterialErrors, NameTheFileLineAndField) {
  const BadMaterial& bad = GetParam();
  try {
    Material::Parse(bad.text, "assets/materials/Bad.yaml");
    FAIL() << "no error for: " << bad.text;
  } catch (const DataError& e) {
    std::string what = e.what();
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test; a location found later in the message fails it.
    EXPECT_EQ(what.rfind(std::string("assets/materials/Bad.yaml:") + bad.where, 0), 0u) << what;
    EXPECT_NE(what.find(bad.reason), std::string::npos) << what;
  }
}

// Lines and columns count from 1 and point at the offending value, not its key. In "color: [1, 2,
// 0]" the list opens at column 8 and the 2 sits at column 12, so a bad element is reported more
// precisely than a bad list. An unknown key is reported at the key itself, and the unclosed list
// one past its 15 characters, at 16.
INSTANTIATE_TEST_SUITE_P(
    Table, MaterialErrors,
    ::testing::Values(BadMaterial{"color: 12", "1:8:", "field 'color', expected a colour"},
                      BadMaterial{"color: \"#12345\"", "1:8:", "expected a colour"},
                      BadMaterial{"color: [1, 0]", "1:8:", "expected a colour"},
                      BadMaterial{"color: [1, 2, 0]", "1:12:", "from 0 to 1"},
                      BadMaterial{"color: [1, x, 0]", "1:12:", "expected a number"},
                      BadMaterial{"shader: glossy", "1:9:", "expected one of lit, fading, stretched"},
                      BadMaterial{"texture: ../secret.png", "1:10:", "may not contain '..'"},
                      BadMaterial{"texture: /etc/passwd", "1:10:", "may not contain '..'"},
                      BadMaterial{"texture: textures/none.png", "1:10:", "/textures/none.png'"},
                      BadMaterial{"texture: [a]", "1:10:", "field 'texture'"},
                      BadMaterial{"floats:\n  _Opaque: half", "2:12:", "'_Opaque' needs a number"},
                      BadMaterial{"floats: [1, 2]", "1:9:", "field 'floats', expected a map"},
                      BadMaterial{"color: \"#FFFFFF\"\ncolour: red", "2:1:", "unknown key 'colour'"},
                      BadMaterial{"color: [1, 0, 0", "1:16:", "did not find expected ',' or ']'"},
                      BadMaterial{"- lit\n- red", "1:1:", "expected a map"}));

TEST(MaterialFile, ReadsEveryKeyAndGivesKindsTheirNeutralFloat) {
  auto m = Material::Parse("color: [0.5, 0.25, 1, 0.5]\ntexture: checker\nshader: stretched\nfloats: {_Gloss: 0.3}",
                           "m.yaml");
  EXPECT_EQ(m->color, Color(0.5f, 0.25f, 1.0f, 0.5f));
  EXPECT_EQ(m->texture, "checker");
  EXPECT_EQ(m->shader, ShaderKind::Stretched);
  EXPECT_FLOAT_EQ(m->GetFloat("_Gloss"), 0.3f);
  // The text never sets this float; the stretched kind supplies 1, where a float nobody supplies
  // reads as 0.
  EXPECT_FLOAT_EQ(m->GetFloat("_ScaleU"), 1.0f);

  auto fading = Material::Parse("shader: fading", "f.yaml");
  EXPECT_FLOAT_EQ(fading->GetFloat("_Opaque"), 1.0f);
  // A value from the file must win over the neutral 1 that the fading kind would otherwise fill
  // in.
  auto kept = Material::Parse("shader: fading\nfloats: {_Opaque: 0.25}", "f.yaml");
  EXPECT_FLOAT_EQ(kept->GetFloat("_Opaque"), 0.25f);

  // Empty text is a valid material with every default, unlike a list at the top level, which is an
  // error.
  auto empty = Material::Parse("", "e.yaml");
  EXPECT_EQ(empty->color, Color::white());
  EXPECT_EQ(empty->shader, ShaderKind::Lit);
}

TEST(MaterialFile, ProjectMaterialsLoadThroughTheCacheAndAreShared) {
  test::TestWorld world;
  // Walks the directory, so a newly added material is covered without touching this test; the
  // non-fatal check lets one bad file be reported without hiding the rest.
  for (const auto& entry : std::filesystem::directory_iterator(test::TestWorld::AssetsDir() + "/materials")) {
    std::string rel = "materials/" + entry.path().filename().string();
    EXPECT_NO_THROW(AssetCache::Load<Material>(rel)) << rel;
  }
  auto a = AssetCache::Load<Material>("materials/Red.yaml");
  auto b = AssetCache::Load<Material>("materials/Red.yaml");
  // Compares pointers, not contents: both loads must return the one cached object.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->path(), "materials/Red.yaml");
  EXPECT_EQ(AssetCache::Load<Material>("materials/Wall.yaml")->shader, ShaderKind::Stretched);
  EXPECT_EQ(AssetCache::Load<Material>("materials/WallFade.yaml")->shader, ShaderKind::Fading);
}

TEST(MaterialFile, AnErrorInAMaterialUsedByASceneNamesTheMaterialFile) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  auto dir = std::filesystem::temp_directory_path() / ("cd_render_assets_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "materials");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // scene load reads it.
  std::ofstream(dir / "materials" / "Broken.yaml") << "color: \"#FFFFFF\"\nshader: shiny\n";
  {
    // Scoped so that the world is gone before its asset root is deleted below.
    test::TestWorld world("Test", dir.string());
    SceneLoadResult r = SceneLoader::LoadText(
        "objects:\n  - name: Wall\n    components:\n      - type: MeshRenderer\n        materials: "
        "[materials/Broken.yaml]\n",
        "scenes/Test.yaml", "Test");
    ASSERT_EQ(r.errors.size(), 1u);
    // The message must lead to the material's path on disk, not to scenes/Test.yaml; 2:9 is where
    // "shiny" starts.
    EXPECT_EQ(std::string(r.errors[0].what()).rfind((dir / "materials/Broken.yaml:2:9:").string(), 0), 0u)
        << r.errors[0].what();
  }
  std::filesystem::remove_all(dir);
}

TEST(MaterialFloats, AnIdAndItsNameReachTheSameFloat) {
  const MaterialPropertyId gloss = MaterialPropertyId::Of("_Gloss");
  EXPECT_TRUE(gloss == MaterialPropertyId::Of(std::string("_Gloss")));
  EXPECT_FALSE(gloss == MaterialPropertyId::Of("_Glos"));

  auto m = Material::Parse("floats: {_Gloss: 0.3, _Tint: 2}", "m.yaml");
  EXPECT_FLOAT_EQ(m->GetFloat(gloss), 0.3f) << "a float read from the file is found by id";
  m->SetFloat(gloss, 0.6f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Gloss"), 0.6f) << "and set by id, found by name";
  EXPECT_FLOAT_EQ(m->GetFloat("_Tint"), 2.0f) << "the other float is left alone";
  EXPECT_FALSE(m->HasFloat("_Missing"));
  EXPECT_FLOAT_EQ(m->GetFloat("_Missing"), 0.0f);

  MaterialPropertyBlock block;
  block.SetFloat(gloss, 1.5f);
  // Writes by name over the value just set by id; a separate entry per kind of key would leave 1.5
  // behind.
  block.SetFloat("_Gloss", 2.5f);
  EXPECT_FLOAT_EQ(block.GetFloat(gloss), 2.5f) << "one float, set twice";
  EXPECT_FALSE(block.HasFloat("_Tint"));
  block.Clear();
  EXPECT_TRUE(block.empty());
}

TEST(RendererMaterials, OwnCopyLeavesTheAssetAndOtherRenderersAlone) {
  test::TestWorld world;
  auto red = AssetCache::Load<Material>("materials/Red.yaml");
  // Taken by value, since red is a shared object and a reference would follow the very change
  // being tested for.
  const Color original = red->color;
  auto* a = world.Create("A")->AddComponent<MeshRenderer>();
  auto* b = world.Create("B")->AddComponent<MeshRenderer>();
  a->setSharedMaterial(red);
  b->setSharedMaterial(red);

  // The first call puts a private copy in the renderer's slot, so sharedMaterial() returns that
  // copy from here on, no longer red.
  Material* own = a->material();
  std::shared_ptr<Material> keep = a->sharedMaterial();  // keeps the copy's address from being reused
  own->color = Color(0, 1, 0);
  own->SetFloat("_Opaque", 0.5f);
  EXPECT_EQ(a->material(), own) << "the copy is made once";
  EXPECT_EQ(red->color, original);
  EXPECT_FALSE(red->HasFloat("_Opaque"));
  EXPECT_EQ(b->sharedMaterial(), red);
  EXPECT_EQ(a->sharedMaterial().get(), own);

  a->setSharedMaterial(red);
  EXPECT_NE(a->material(), own) << "a new shared material gets a new copy";

  // With no material assigned, asking for one still yields a usable object and fills one slot.
  auto* bare = world.Create("Bare")->AddComponent<MeshRenderer>();
  ASSERT_NE(bare->material(), nullptr);
  EXPECT_EQ(bare->sharedMaterials().size(), 1u);
}

TEST(RendererMaterials, SceneDataSetsMeshAndSlotsAndWarnsOfUnknownMeshes) {
  test::TestWorld world;
  world.LoadYaml(
      "objects:\n"
      "  - name: Bend\n"
      "    components:\n"
      "      - type: MeshRenderer\n"
      "        mesh: cylinder\n"
      "        materials: [materials/Ground.yaml, materials/Red.yaml]\n"
      "  - name: Odd\n"
      "    components:\n"
      "      - type: SkinnedMeshRenderer\n"
      "        mesh: teapot\n");
  auto* bend = world.scene().FindActiveByName("Bend")->GetComponent<MeshRenderer>();
  ASSERT_NE(bend, nullptr);
  EXPECT_EQ(bend->mesh, "cylinder");
  ASSERT_EQ(bend->sharedMaterials().size(), 2u);
  EXPECT_EQ(bend->sharedMaterials()[1]->path(), "materials/Red.yaml");
  // An unknown mesh name is only a logged warning, prefixed with the object and component that
  // hold it.
  EXPECT_TRUE(world.LogContains("Odd/SkinnedMeshRenderer: unknown mesh 'teapot'"))
      << ::testing::PrintToString(world.logs());
}

}  // namespace
}  // namespace cd
