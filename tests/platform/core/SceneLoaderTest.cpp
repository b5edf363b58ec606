// The scene loader: every kind of bad data gives FILE:LINE:COLUMN with the
// object, component and field; a good file builds prefab instances with
// overrides and references into them.

#include "platform/core/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Asset.h"
#include "platform/core/ComponentType.h"
#include "platform/core/DataFile.h"
#include "platform/core/Lifecycle.h"
#include "tests/platform/core/Recorder.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

// Keeps the whole text of its file, so a test can tell that the right file was read and that two
// fields share one asset.
class ProbeAsset : public Asset {
 public:
  std::string text;
};

// The order counts: scene data may give a mode by number as well as by name, so 1 means Run. The
// name list in Describe must follow the same order.
enum class ProbeMode { Walk, Run, Swim };

// A component with a field for each kind of value the loader is tested on: numbers, flag, text,
// vector, color, enum, references to objects and components, a list of references, and an asset.
// It overrides no callbacks, so it writes nothing to the journal.
class LoaderProbe : public Component {
  CD_COMPONENT(LoaderProbe)
 public:
  float speed = 0;
  int count = 0;
  bool on = false;
  std::string label;
  Vector3 offset;
  Color tint;
  ProbeMode mode = ProbeMode::Walk;
  Ref<GameObject> target;
  Ref<LoaderProbe> peer;
  std::vector<Ref<GameObject>> targets;
  std::shared_ptr<ProbeAsset> asset;
};

CD_REGISTER_COMPONENT(LoaderProbe)
void LoaderProbe::Describe(TypeBuilder<LoaderProbe>& t) {
  // These strings are the keys used in the YAML below and the field names in the expected errors.
  // Renaming one breaks both, and a key not listed here, such as "sped", is reported as an unknown
  // field.
  t.Field("speed", &LoaderProbe::speed)
      .Field("count", &LoaderProbe::count)
      .Field("on", &LoaderProbe::on)
      .Field("label", &LoaderProbe::label)
      .Field("offset", &LoaderProbe::offset)
      .Field("tint", &LoaderProbe::tint)
      .Enum("mode", &LoaderProbe::mode, {"Walk", "Run", "Swim"})
      .Field("target", &LoaderProbe::target)
      .Field("peer", &LoaderProbe::peer)
      .Field("targets", &LoaderProbe::targets)
      .Field("asset", &LoaderProbe::asset);
}

// A file that cannot be opened gives an empty string rather than an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ids belong to the prefab: 1 is the root, 2 the root's probe, 3 the child Model. The root's
// target names 3 before that object appears, and Model's peer points back to 2, so references are
// tested in both directions. Crown has no id and is reached by its path, Model/Crown.
const char* kRunnerPrefab = R"(objects:
  - id: 1
    name: Runner
    components:
      - type: LoaderProbe
        id: 2
        speed: 1
        target: 3
    children:
      - id: 3
        name: Model
        components:
          - type: LoaderProbe
            speed: 5
            peer: 2
        children:
          - name: Crown
)";

class SceneLoaderTest : public ::testing::Test {
 protected:
  // Writes the asset and prefab files the tests name. They must exist before a scene is loaded,
  // since the loader looks them up under the folder of assets.
  void SetUp() override {
    AssetCache::RegisterLoader<ProbeAsset>("probe", "probes", [](const std::string& rel, const std::string& full) {
      auto a = std::make_shared<ProbeAsset>();
      a->text = ReadAll(full);
      if (a->text.rfind("bad", 0) == 0) throw DataError({"assets/" + rel, 1, 4}, "not a probe");
      return a;
    });
    assets.Write("probes/good.probe", "good");
    assets.Write("probes/broken.probe", "bad probe");
    assets.Write("prefabs/Runner.yaml", kRunnerPrefab);
    // Loop1 and Loop2 hold each other as children, so building either would never end unless the
    // loader notices the loop.
    assets.Write("prefabs/Loop1.yaml", "objects:\n  - name: One\n    children:\n      - prefab: prefabs/Loop2.yaml\n");
    assets.Write("prefabs/Loop2.yaml", "objects:\n  - name: Two\n    children:\n      - prefab: prefabs/Loop1.yaml\n");
    // Here the loop runs through a field and not through a child: the Spawner's target asks for a
    // template of the very prefab being built.
    assets.Write("prefabs/Self.yaml",
                 "objects:\n  - name: Spawner\n    components:\n      - type: LoaderProbe\n"
                 "        target: {prefab: prefabs/Self.yaml}\n");
    assets.Write("prefabs/TwoRoots.yaml", "objects:\n  - name: A\n  - name: B\n");
    // Later stands after the Middle instance on purpose. Middle's field needs a Runner template,
    // so Later is built after that nested work, and its Recorder would show in the journal if
    // Outer's template were no longer kept asleep by then.
    assets.Write("prefabs/Outer.yaml",
                 "objects:\n  - name: Outer\n    children:\n      - prefab: prefabs/Middle.yaml\n"
                 "      - name: Later\n        components:\n          - type: Recorder\n");
    assets.Write("prefabs/Middle.yaml",
                 "objects:\n  - name: Middle\n    components:\n      - type: LoaderProbe\n"
                 "        target: {prefab: prefabs/Runner.yaml}\n");
  }

  // Loads text that is expected to fail and returns its messages in the order reported. On the way
  // it checks that a result has either a scene or errors, never both and never neither.
  std::vector<std::string> Errors(const std::string& yaml) {
    SceneLoadResult result = SceneLoader::LoadText(yaml, "test.yaml", "Test");
    EXPECT_EQ(result.scene == nullptr, !result.errors.empty());
    std::vector<std::string> out;
    for (const auto& e : result.errors) out.push_back(e.what());
    return out;
  }

  Scene& Load(const std::string& yaml) { return world.LoadYaml(yaml); }

  // Must be declared before world, which takes the folder's path when it is constructed. Members
  // are destroyed in reverse, so the world goes before the folder object does.
  TempAssets assets;
  TestWorld world{"Test", assets.dir()};
};

// One row of the table below. The pointers refer to string literals, which live as long as the
// program.
struct BadCase {
  const char* name;
  const char* yaml;
  const char* message;  // the whole first error
};

// GoogleTest finds this overload by argument type and uses it to show the parameter, so a failing
// case prints its name and not the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadCase> {};

// Compares the first error in full, so a changed position or word fails the case. Further errors
// of the same text are not looked at.
TEST_P(BadSceneTest, ReportsFileLineColumnObjectComponentAndField) {
  std::vector<std::string> errors = Errors(GetParam().yaml);
  ASSERT_FALSE(errors.empty());
  // Files of the temporary assets folder read as assets/... in the table.
  std::string first = errors.front();
  // The temporary folder's path is not known when the table is written, so a message that starts
  // with it gets "assets" in its place. Messages about test.yaml stay as they are.
  if (first.rfind(assets.dir(), 0) == 0) first = "assets" + first.substr(assets.dir().size());
  EXPECT_EQ(first, GetParam().message);
}

// Lines and columns count from 1. An unknown key is reported where the key stands: "sped" follows
// eight spaces, so column 9. A bad value is reported where the value stands: "fast" follows eight
// spaces and "speed: ", so column 16. The lambda at the end turns each name into a test name, so
// names must be unique and hold letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Loader, BadSceneTest,
    ::testing::Values(
        BadCase{
            "DoesNotParse", "objects:\n  - name: Hero\n    position: [1, 2\n",
            "test.yaml:4:1: did not find expected ',' or ']' (while parsing a flow sequence that starts at line 3)"},
        BadCase{"NotAMap", "- just a list\n", "test.yaml:1:1: expected a map with 'objects:'"},
        BadCase{"UnknownObjectKey", "objects:\n  - name: Hero\n    postion: [1, 2, 3]\n",
                "test.yaml:3:5: object 'Hero', unknown object key 'postion'"},
        BadCase{"UnknownComponent", "objects:\n  - name: Hero\n    components:\n      - type: Nope\n",
                "test.yaml:4:15: object 'Hero', component 'Nope', unknown component 'Nope'"},
        BadCase{"UnknownField",
                "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        sped: 3\n",
                "test.yaml:5:9: object 'Hero', component 'LoaderProbe', field 'sped', unknown field 'sped' of "
                "LoaderProbe"},
        BadCase{"WrongNumber",
                "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        speed: fast\n",
                "test.yaml:5:16: object 'Hero', component 'LoaderProbe', field 'speed', expected a number, got 'fast'"},
        BadCase{
            "WrongVector",
            "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        offset: [1, 2]\n",
            "test.yaml:5:17: object 'Hero', component 'LoaderProbe', field 'offset', expected [x, y, z], got a list"},
        BadCase{"WrongEnum",
                "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        mode: Fly\n",
                "test.yaml:5:15: object 'Hero', component 'LoaderProbe', field 'mode', expected one of Walk, Run, "
                "Swim, got 'Fly'"},
        BadCase{"WrongPlacement", "objects:\n  - name: Hero\n    position: [1, x, 3]\n",
                "test.yaml:3:19: object 'Hero', field 'position', expected a number, got 'x'"},
        BadCase{"IdUsedTwice", "objects:\n  - id: 1\n    name: A\n  - id: 1\n    name: B\n",
                "test.yaml:4:9: object 'B', id 1 is used twice (first at line 2)"},
        BadCase{"MissingId",
                "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        target: 7\n",
                "test.yaml:5:17: object 'Hero', component 'LoaderProbe', field 'target', reference to missing id 7"},
        BadCase{
            "WrongKindOfTarget",
            "objects:\n  - id: 1\n    name: Plain\n  - name: Hero\n    components:\n"
            "      - type: LoaderProbe\n        peer: 1\n",
            "test.yaml:7:15: object 'Hero', component 'LoaderProbe', field 'peer', object 'Plain' has no LoaderProbe"},
        BadCase{
            "MissingInstanceId",
            "objects:\n  - id: 10\n    prefab: prefabs/Runner.yaml\n  - name: Hero\n    components:\n"
            "      - type: LoaderProbe\n        target: 10/9\n",
            "test.yaml:7:17: object 'Hero', component 'LoaderProbe', field 'target', prefab instance 10 has no id 9"},
        BadCase{
            "MissingAsset",
            "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        asset: probes/none.probe\n",
            "test.yaml:5:16: object 'Hero', component 'LoaderProbe', field 'asset', asset 'probes/none.probe': no "
            "probe asset at this path"},
        BadCase{
            "AssetOutsideTheFolder",
            "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        asset: ../secret.probe\n",
            "test.yaml:5:16: object 'Hero', component 'LoaderProbe', field 'asset', asset '../secret.probe': asset "
            "paths are relative to the assets folder and may not contain '..'"},
        BadCase{"MalformedAsset",
                "objects:\n  - name: Hero\n    components:\n      - type: LoaderProbe\n        asset: "
                "probes/broken.probe\n",
                "assets/probes/broken.probe:1:4: not a probe"},
        BadCase{"MissingPrefab", "objects:\n  - name: Hero\n    prefab: prefabs/None.yaml\n",
                "test.yaml:3:13: object 'Hero', no prefab at 'prefabs/None.yaml'"},
        BadCase{"PrefabWithTwoRoots", "objects:\n  - prefab: prefabs/TwoRoots.yaml\n",
                "assets/prefabs/TwoRoots.yaml:2:3: a prefab has exactly one root object, not 2"},
        BadCase{"PrefabLoop", "objects:\n  - name: Hero\n    prefab: prefabs/Loop1.yaml\n",
                "assets/prefabs/Loop2.yaml:4:17: prefab loop: prefabs/Loop1.yaml -> prefabs/Loop2.yaml -> "
                "prefabs/Loop1.yaml"},
        BadCase{"BadOverridePath",
                "objects:\n  - prefab: prefabs/Runner.yaml\n    overrides:\n      - path: Model/Hat\n        active: "
                "false\n",
                "test.yaml:4:15: object 'Runner', the prefab has no object at 'Model/Hat'"}),
    [](const ::testing::TestParamInfo<BadCase>& c) { return std::string(c.param.name); });

TEST_F(SceneLoaderTest, ReportsEveryProblemOfTheFileAtOnce) {
  std::vector<std::string> errors = Errors(R"(objects:
  - name: Hero
    components:
      - type: LoaderProbe
        speed: fast
        count: 1.5
      - type: Nope
)");
  // One error each for the word in speed, the fraction in the whole number count, and the unknown
  // component. Loading has to go on past a bad field and past a bad component to find all three.
  EXPECT_EQ(errors.size(), 3u);
}

TEST_F(SceneLoaderTest, ABrokenAssetOrPrefabNamedManyTimesIsOneError) {
  // A level names its road material from dozens of renderers: one fault in
  // the material's file, not one per renderer.
  std::vector<std::string> errors = Errors(R"(objects:
  - name: A
    components:
      - type: LoaderProbe
        asset: probes/broken.probe
  - name: B
    components:
      - type: LoaderProbe
        asset: probes/broken.probe
  - prefab: prefabs/TwoRoots.yaml
  - prefab: prefabs/TwoRoots.yaml
  - name: C
    components:
      - type: LoaderProbe
        speed: fast
        count: fast
)");
  // Errors inside asset and prefab files may carry the temporary folder's path; it is shortened as
  // in BadSceneTest so that the list can be compared literally.
  for (std::string& e : errors) {
    if (e.rfind(assets.dir(), 0) == 0) e = "assets" + e.substr(assets.dir().size());
  }
  // The order is checked too: each broken file appears once, where it is first named, and the two
  // faults of object C follow. Merging applies to the shared file, not to alike faults, so both
  // bad fields of C are listed.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "assets/probes/broken.probe:1:4: not a probe",
                        "assets/prefabs/TwoRoots.yaml:2:3: a prefab has exactly one root object, not 2",
                        "test.yaml:15:16: object 'C', component 'LoaderProbe', field 'speed', expected a number, got "
                        "'fast'",
                        "test.yaml:16:16: object 'C', component 'LoaderProbe', field 'count', expected a whole number, "
                        "got 'fast'",
                    }));
}

TEST_F(SceneLoaderTest, AFieldSetTwiceIsAnError) {
  // Twice in one map, and twice through two overrides of one object: the
  // second list would otherwise replace the first while its references wait.
  std::vector<std::string> errors = Errors(R"(objects:
  - id: 1
    name: Hero
    components:
      - type: LoaderProbe
        targets: [1, 1]
        targets: [1, 1, 1, 1, 1, 1, 1, 1, 1]
  - prefab: prefabs/Runner.yaml
    overrides:
      - path: Model
        components:
          - type: LoaderProbe
            targets: [1]
      - path: Model
        components:
          - type: LoaderProbe
            targets: [1, 1, 1, 1, 1, 1, 1, 1]
)");
  EXPECT_EQ(errors,
            (std::vector<std::string>{
                "test.yaml:7:9: object 'Hero', component 'LoaderProbe', field 'targets', the field is set twice",
                "test.yaml:17:13: object 'Model', component 'LoaderProbe', field 'targets', the field is set twice"}));
}

TEST_F(SceneLoaderTest, APrefabReferringToItsOwnTemplateIsAnErrorNotARecursion) {
  std::vector<std::string> errors = Errors(R"(objects:
  - name: Hero
    components:
      - type: LoaderProbe
        target: {prefab: prefabs/Self.yaml}
)");
  ASSERT_FALSE(errors.empty());
  // Searches for the phrase alone, as the start of the message depends on the temporary folder.
  EXPECT_NE(errors.front().find("prefab loop"), std::string::npos) << errors.front();
}

TEST_F(SceneLoaderTest, BuildsFieldsPrefabInstancesOverridesAndReferences) {
  // A reference such as 10/3 reads as id 3 inside prefab instance 10. So 10/3 is Hero's Model and
  // 10/2 the probe on Hero itself, while 11/3 is the Model of the second instance. A plain number
  // names an id of this file, on an object or on a component.
  Scene& scene = Load(R"(objects:
  - id: 10
    prefab: prefabs/Runner.yaml
    name: Hero
    tag: Player
    position: [1, 2, 3]
    components:
      - type: LoaderProbe
        speed: 7
    overrides:
      - path: Model
        position: [0, 1, 0]
        components:
          - type: LoaderProbe
            speed: 9
      - path: Model/Crown
        active: false
  - id: 11
    prefab: prefabs/Runner.yaml
  - id: 20
    name: Camera
    rotation: [0, 90, 0]
    components:
      - type: LoaderProbe
        id: 21
        count: 4
        on: true
        label: follow
        offset: [0, 2.5, -4]
        tint: "#41EEFF"
        mode: Swim
        target: 10/3
        peer: 10/2
        targets: [10, 11/3, ~, 20]
        asset: probes/good.probe
      - type: LoaderProbe
        mode: 1
        peer: 21
        target: {prefab: prefabs/Runner.yaml}
        asset: probes/good.probe
)");
  GameObject* hero = scene.FindActiveByName("Hero");
  GameObject* camera = scene.FindActiveByName("Camera");
  ASSERT_TRUE(hero && camera);
  GameObject* model = hero->FindChild("Model");
  ASSERT_NE(model, nullptr);

  // The instance takes the scene's name, tag, placement and field values over the prefab's.
  EXPECT_EQ(hero->tag(), "Player");
  EXPECT_EQ(hero->localPosition(), Vector3(1, 2, 3));
  auto* heroProbe = hero->GetComponent<LoaderProbe>();
  EXPECT_EQ(heroProbe->speed, 7.0f);
  EXPECT_EQ(heroProbe->target.get(), model);  // the prefab's own reference, into this instance
  // The LoaderProbe entry under the instance changed the prefab's component; it did not add a
  // second one.
  EXPECT_EQ(hero->GetComponents<LoaderProbe>().size(), 1u);
  auto* modelProbe = model->GetComponent<LoaderProbe>();
  EXPECT_EQ(modelProbe->speed, 9.0f);
  // Model's peer was given by the prefab as id 2 and must land on this instance's probe, even
  // though both probes were overridden.
  EXPECT_EQ(modelProbe->peer.get(), heroProbe);
  EXPECT_EQ(model->localPosition(), Vector3(0, 1, 0));
  EXPECT_FALSE(hero->FindChild("Model/Crown")->activeSelf());

  // The second instance is a separate copy with the prefab's values.
  GameObject* other = scene.FindActiveByName("Runner");
  // The first instance was renamed to Hero, so the name Runner is left to the second one in this
  // scene.
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetComponent<LoaderProbe>()->speed, 1.0f);
  EXPECT_EQ(other->GetComponent<LoaderProbe>()->target.get(), other->FindChild("Model"));
  EXPECT_TRUE(other->FindChild("Model/Crown")->activeSelf());

  auto probes = camera->GetComponents<LoaderProbe>();
  // On a plain object each entry makes its own component, even when the type repeats, and they
  // come back in file order.
  ASSERT_EQ(probes.size(), 2u);
  LoaderProbe* p = probes[0];
  EXPECT_EQ(p->count, 4);
  EXPECT_TRUE(p->on);
  EXPECT_EQ(p->label, "follow");
  EXPECT_EQ(p->offset, Vector3(0, 2.5f, -4));
  // Two hex digits per channel: 41 is 65, EE is 238 and FF is 255, each divided by 255. With no
  // fourth pair, alpha is 1.
  EXPECT_EQ(p->tint, Color(65 / 255.0f, 238 / 255.0f, 1.0f, 1.0f));
  EXPECT_EQ(p->mode, ProbeMode::Swim);
  EXPECT_EQ(p->target.get(), model);
  EXPECT_EQ(p->peer.get(), heroProbe);
  ASSERT_EQ(p->targets.size(), 4u);
  EXPECT_EQ(p->targets[0].get(), hero);
  EXPECT_EQ(p->targets[1].get(), other->FindChild("Model"));
  // The ~ in the list keeps its place as an empty reference, so the entries after it do not move
  // up: index 3 is still the camera.
  EXPECT_FALSE(p->targets[2]);
  EXPECT_EQ(p->targets[3].get(), camera);
  ASSERT_NE(p->asset, nullptr);
  EXPECT_EQ(p->asset->text, "good");
  EXPECT_EQ(p->asset->path(), "probes/good.probe");
  EXPECT_NEAR(camera->eulerAngles().y, 90.0f, 1e-3f);

  LoaderProbe* q = probes[1];
  // The data says "mode: 1", the number and not the name.
  EXPECT_EQ(q->mode, ProbeMode::Run);
  EXPECT_EQ(q->peer.get(), p);
  EXPECT_EQ(q->asset, p->asset);  // one shared asset
  // A template reference: the prefab's object, kept asleep outside the scene.
  ASSERT_TRUE(q->target);
  EXPECT_FALSE(q->target->activeInHierarchy());
  EXPECT_NE(q->target->scene(), &scene);

  // Spawning the template gives a live, awake copy in the scene.
  GameObject* spawned = Instantiate(*q->target, {0, 0, 9}, Quaternion::identity());
  EXPECT_EQ(spawned->scene(), &scene);
  EXPECT_TRUE(spawned->activeInHierarchy());
  // The copy's target must point to the copy's own Model. Pointing to the template's Model would
  // leave a live object referring to a sleeping one.
  EXPECT_EQ(spawned->GetComponent<LoaderProbe>()->target.get(), spawned->FindChild("Model"));
}

TEST_F(SceneLoaderTest, ListsEachFileAScenePulledInOnce) {
  const std::string scene = "objects:\n  - prefab: prefabs/Outer.yaml\n  - prefab: prefabs/Runner.yaml\n";
  Load(scene);
  // The second load names the same files again and must add nothing to the list.
  Load(scene);
  std::vector<std::string> names;
  for (const std::string& path : DataFile::FilesResolved()) {
    // Cuts off the temporary folder and uses forward slashes, so the comparison does not depend on
    // the platform's separator.
    names.push_back(std::filesystem::path(path).lexically_relative(assets.dir()).generic_string());
  }
  // Files appear in the order they are first needed. Runner is last because Middle's field asks
  // for it while Outer is being built; the scene naming it again changes nothing. The scene was
  // given as text and is not listed.
  EXPECT_EQ(names, (std::vector<std::string>{"prefabs/Outer.yaml", "prefabs/Middle.yaml", "prefabs/Runner.yaml"}));
}

TEST_F(SceneLoaderTest, TheLoaderWakesObjectsOnlyOnceEverythingIsInPlace) {
  // The journal is shared by all recorders, so entries left by an earlier test have to go first.
  Journal().clear();
  SceneLoadResult result = SceneLoader::LoadText(R"(objects:
  - id: 1
    name: A
    components:
      - type: Recorder
        peer: 2
  - name: B
    components:
      - type: Recorder
        id: 2
        target: 1
)",
                                                 "test.yaml", "Test");
  ASSERT_TRUE(result.scene);
  // Loading builds the objects and sets their fields without running a callback. A component that
  // woke earlier could find a reference still empty: A's peer is defined further down the file.
  EXPECT_TRUE(Journal().empty());
  result.scene->Activate();
  // Objects wake in file order, each with Awake and then OnEnable. Start is absent because no
  // frame has run.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
  auto* a = result.scene->FindActiveByName("A")->GetComponent<Recorder>();
  // Follows the references both ways, from A to the recorder on B and back to A.
  EXPECT_EQ(a->peer->target.get(), a->gameObject());
}

TEST_F(SceneLoaderTest, TemplatesNeverWake) {
  // Outer's template holds an instance whose field needs another template,
  // built in the middle of building Outer.
  Journal().clear();
  Scene& scene = Load(R"(objects:
  - name: Spawner
    components:
      - type: LoaderProbe
        target: {prefab: prefabs/Outer.yaml}
)");
  // Runs frames so that a template wrongly taking part in the scene would have the chance to wake,
  // start and update.
  world.Step(2);
  EXPECT_EQ(Journal(), std::vector<std::string>{});
  GameObject* outer = scene.FindActiveByName("Spawner")->GetComponent<LoaderProbe>()->target.get();
  ASSERT_NE(outer, nullptr);
  EXPECT_FALSE(outer->FindChild("Later")->GetComponent<Recorder>()->started());

  Instantiate(*outer);
  // Instantiate wakes the copy before it returns, with no frame in between. Later carries the one
  // Recorder in Outer, so nothing else is noted.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Later.Awake", "Later.OnEnable"}));
}

TEST_F(SceneLoaderTest, ABrokenSceneFileStopsTheGameWithStatusTwo) {
  assets.Write("build.yaml", "scenes:\n  - Good\n  - Broken\n");
  assets.Write("scenes/Good.yaml", "objects:\n  - name: Ok\n");
  assets.Write("scenes/Broken.yaml", "objects:\n  - name: Hero\n    components:\n      - type: Nope\n");
  SceneManager& scenes = world.engine().scenes();
  scenes.LoadBuildList();
  // Loads a good scene first, so that there is an active scene for the failed load to leave in
  // place.
  EXPECT_EQ(scenes.LoadNow("Good").FindActiveByName("Ok") != nullptr, true);

  scenes.LoadScene("Broken");
  // The outcome of LoadScene is checked after a frame has run, while LoadNow above hands back its
  // scene at once.
  world.Step(1);
  EXPECT_TRUE(world.engine().quitRequested());
  EXPECT_EQ(world.engine().exitStatus(), 2);
  // The file is read from disk here, so the message has the full path of the folder. Column 15 is
  // where "Nope" stands, after six spaces and "- type: ".
  EXPECT_TRUE(world.LogContains(assets.dir() + "/scenes/Broken.yaml:4:15: object 'Hero', component 'Nope'"));
  // The failed load must not replace the running scene.
  EXPECT_EQ(scenes.activeName(), "Good");
}

TEST_F(SceneLoaderTest, BadBuildListsAreDataErrors) {
  SceneManager& scenes = world.engine().scenes();
  // In order: text that is not a map, an empty file, an empty list, a name that leaves the folder,
  // a scene listed twice, and YAML that does not parse. Each text overwrites the last build.yaml
  // and is printed on failure to show which one was accepted.
  for (const char* text :
       {"just text\n", "", "scenes: []\n", "scenes:\n  - ../x\n", "scenes:\n  - A\n  - A\n", "scenes: [\n"}) {
    assets.Write("build.yaml", text);
    EXPECT_THROW(scenes.LoadBuildList(), DataError) << text;
  }
}

}  // namespace
}  // namespace cd::test
