// Data a modder or an attacker might hand the game: folders and pipes where
// files belong, symlinks out of the assets folder, prefabs nested without
// end, alias bombs, repeated keys. The checker and the game refuse each with
// status 2 and a reason naming the file, never crash, hang or pass.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Checker.h"
#include "app/Game.h"
#include "tests/support/TempAssets.h"

namespace {

namespace fs = std::filesystem;
using cd::test::TempAssets;

// What one run of the checker gave back: the status RunCheck returned, and in `problems` what it
// wrote to stderr, where the tests look for the file, the place and the reason.
struct CheckOutput {
  int status;
  std::string problems;
};

// Runs the checker inside this process with both output streams captured. The captures begin
// before RunCheck so that nothing it prints escapes them. The stdout text is thrown away, but it
// still has to be fetched: that ends the capture, and gtest allows one stdout capture at a time,
// so the next Check would otherwise abort.
CheckOutput Check(const std::string& assetsDir, const std::vector<std::string>& files) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int status = cd::app::RunCheck(assetsDir, files);
  std::string problems = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  return {status, problems};
}

// mkfifo does not create parent folders, and the fixture's base files leave `prefabs` missing,
// hence create_directories first. Nothing ever opens the pipe for writing, so a loader that simply
// opened it for reading would block: such a failure shows as a hung test, not a wrong message. The
// ASSERT leaves just this helper, not the test that called it.
void MakeFifo(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// The scene that the cases about `prefabs/Bad.yaml` load. Its layout is part of their expected
// messages: the prefab's path starts on the fourth line at column 17, which gives the `4:17`
// there, so a change of indentation or an added line here breaks those cases.
const char* kScene = "objects:\n  - name: Level\n    children:\n      - prefab: prefabs/Bad.yaml\n";

struct HostileCase {
  const char* name;
  // Puts the bad data in place. It runs after the test has written its base files, so it may
  // overwrite or remove them; `elsewhere` is the path of the folder outside the assets.
  std::function<void(const TempAssets& assets, const std::string& elsewhere)> write;
  const char* file;       // what the checker is asked about
  const char* message;    // the problem, after the assets folder's path
  // Left empty, this check always passes, since finding an empty string succeeds at position 0.
  const char* says = "";  // more of the reason, when the message names only the place
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it must stay in the
// namespace of HostileCase. Without it a failure would show the struct's raw bytes instead of the
// case's name.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileData : public testing::TestWithParam<HostileCase> {
 protected:
  // gtest builds a new fixture for each case, so each starts with empty folders and one case's
  // files cannot reach another.
  TempAssets assets;
  // A folder outside the assets folder that symlinks may point into.
  TempAssets elsewhere;
};

TEST_P(HostileData, TheCheckerRefusesWithStatusTwoAndTheFileAndPlace) {
  const HostileCase& c = GetParam();
  assets.Write("build.yaml", "scenes:\n  - Level\n");
  assets.Write("scenes/Level.yaml", kScene);
  // A valid scene outside the assets, so that the symlink case is refused for leaving the folder
  // and not because the target is missing.
  elsewhere.Write("Secret.yaml", "objects:\n  - name: Secret\n");
  // Must come after the base files: SymlinkOutOfTheAssets replaces Level.yaml, and
  // BuildListIsAFolder removes build.yaml.
  c.write(assets, elsewhere.dir());
  CheckOutput out = Check(assets.dir(), {c.file});
  EXPECT_EQ(out.status, 2);
  EXPECT_NE(out.problems.find(assets.dir() + "/" + c.message), std::string::npos) << out.problems;
  EXPECT_NE(out.problems.find(c.says), std::string::npos) << out.problems;
  // Guards against a message that echoes its input: AHugeBadToken alone holds ten million bytes in
  // one value.
  EXPECT_LT(out.problems.size(), 2000u) << "a reason is one short line";
}

// The whole folder's check: a build list the game cannot start a level from,
// and a scene name with a NUL in it, which would cut a C reader's message.
TEST(HostileBuildList, IsRefusedByTheCheckerAndTheGameWithItsWholeName) {
  struct Case {
    const char* what;
    std::string list;
    std::string message;
    bool gameRefusesAtStart;  // else when it loads the scene
  };
  // In the second list the YAML text holds a backslash and a zero, which the parser turns into a
  // real NUL. The message is expected to show it as the four printable characters `\x00`, with
  // `vel` still following; a message cut at the NUL would end after `Le` and fail.
  const Case cases[] = {
      {"the boot scene alone", "scenes:\n  - Boot\n",
       "build.yaml: the build list names only the boot scene 'Boot'; the boot scene starts the level at index 1", true},
      {"a NUL in a scene name", "scenes:\n  - Boot\n  - \"Le\\0vel\"\n",
       "build.yaml: scene 'Le\\x00vel' has no file scenes/Le\\x00vel.yaml", false},
  };
  for (const Case& c : cases) {
    TempAssets assets;
    assets.Write("build.yaml", c.list);
    // Boot is the one scene file written. The second case needs that: its other scene is listed
    // but has no file, which is the reason it expects.
    assets.Write("scenes/Boot.yaml", "objects:\n  - name: Boot\n");
    CheckOutput out = Check(assets.dir(), {});
    EXPECT_EQ(out.status, 2) << c.what;
    EXPECT_NE(out.problems.find(c.message), std::string::npos) << c.what << ": " << out.problems;
    // The second list does name a level after Boot, so the game would meet the problem later, on
    // loading that scene; the run below covers refusal at the start.
    if (!c.gameRefusesAtStart) continue;
    cd::app::Options o;
    o.headless = true;
    o.quiet = true;
    o.frames = 10;
    o.assetsDir = assets.dir();
    testing::internal::CaptureStderr();
    const int status = cd::app::RunGame(o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.what << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
}

// The function at the end makes each case's name part of its test's name, so names must be unique
// and hold letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Loader, HostileData,
    testing::Values(
        HostileCase{
            "SceneFileIsAFolder",
            [](const TempAssets& a, const std::string&) { fs::create_directories(a.dir() + "/scenes/Dir.yaml"); },
            "scenes/Dir.yaml", "scenes/Dir.yaml: cannot read the scene file: is a folder, not a file"},
        HostileCase{
            "PrefabIsAFolder",
            [](const TempAssets& a, const std::string&) { fs::create_directories(a.dir() + "/prefabs/Bad.yaml"); },
            "scenes/Level.yaml", "scenes/Level.yaml:4:17: prefab 'prefabs/Bad.yaml' is a folder, not a file"},
        HostileCase{"TemplateIsAFolder",
                    [](const TempAssets& a, const std::string&) {
                      fs::create_directories(a.dir() + "/prefabs/Bad.yaml");
                      a.Write("scenes/Spawner.yaml",
                              "objects:\n  - name: Spawner\n    components:\n      - type: TapToStart\n"
                              "        tap: {prefab: prefabs/Bad.yaml}\n");
                    },
                    "scenes/Spawner.yaml",
                    "scenes/Spawner.yaml:5:23: object 'Spawner', component 'TapToStart', field 'tap', the prefab is a "
                    "folder, not a file"},
        HostileCase{"AssetIsAFolder",
                    [](const TempAssets& a, const std::string&) {
                      fs::create_directories(a.dir() + "/materials/Dir.yaml");
                      a.Write("scenes/Wall.yaml",
                              "objects:\n  - name: Wall\n    components:\n      - type: MeshRenderer\n"
                              "        materials: [materials/Dir.yaml]\n");
                    },
                    "scenes/Wall.yaml",
                    "scenes/Wall.yaml:5:21: object 'Wall', component 'MeshRenderer', field "
                    "'materials', asset 'materials/Dir.yaml': the material asset is not a regular file"},
        HostileCase{"BuildListIsAFolder",
                    [](const TempAssets& a, const std::string&) {
                      // The test has already written build.yaml as a file, and a folder cannot be
                      // created over it. The checker is asked about the scene, yet the problem
                      // must name the build list.
                      fs::remove(a.dir() + "/build.yaml");
                      fs::create_directories(a.dir() + "/build.yaml");
                    },
                    "scenes/Level.yaml", "build.yaml: cannot read the build list: is a folder, not a file"},
        HostileCase{"SceneFileIsAFifo",
                    [](const TempAssets& a, const std::string&) { MakeFifo(a.dir() + "/scenes/Pipe.yaml"); },
                    "scenes/Pipe.yaml", "scenes/Pipe.yaml: cannot read the scene file: is not a regular file"},
        HostileCase{"PrefabIsAFifo",
                    [](const TempAssets& a, const std::string&) { MakeFifo(a.dir() + "/prefabs/Bad.yaml"); },
                    "scenes/Level.yaml", "scenes/Level.yaml:4:17: prefab 'prefabs/Bad.yaml' is not a regular file"},
        HostileCase{
            "SymlinkOutOfTheAssets",
            [](const TempAssets& a, const std::string& elsewhere) {
              fs::create_directories(a.dir() + "/prefabs");
              fs::create_directory_symlink(elsewhere, a.dir() + "/prefabs/out");
              a.Write("scenes/Level.yaml", "objects:\n  - name: Level\n    prefab: prefabs/out/Secret.yaml\n");
            },
            "scenes/Level.yaml",
            "scenes/Level.yaml:3:13: object 'Level', prefab 'prefabs/out/Secret.yaml' leads outside the assets folder"},
        HostileCase{"PrefabsNestedThousandsDeep",
                    [](const TempAssets& a, const std::string&) {
                      // Each prefab's root is an instance of the next: nothing but depth stops the loader.
                      for (int i = 0; i < 3000; ++i) {
                        // P0 is the first prefab and P31 the thirty-second, so P31's reference to
                        // P32 is the first one too deep, and the message places it there. The last
                        // file names P3000, which is never written; the limit must stop the loader
                        // long before that.
                        a.Write("prefabs/P" + std::to_string(i) + ".yaml",
                                "objects:\n  - prefab: prefabs/P" + std::to_string(i + 1) + ".yaml\n");
                      }
                      a.Write("scenes/Level.yaml", "objects:\n  - prefab: prefabs/P0.yaml\n");
                    },
                    "scenes/Level.yaml", "prefabs/P31.yaml:2:13: prefabs nest more than 32 deep: prefabs/P0.yaml -> "},
        HostileCase{"ChildrenNestedThousandsDeep",
                    [](const TempAssets& a, const std::string&) {
                      // Each file stays under the parser's own depth limit; prefabs multiply it.
                      std::string deep = "objects:\n  - name: D\n";
                      std::string indent = "    ";
                      // Each pass puts one object inside the last. A child's own keys sit four
                      // columns deeper than its parent's, hence the growing indent. With the root
                      // that makes 201 levels in a file.
                      for (int i = 0; i < 200; ++i) {
                        deep += indent + "children:\n" + indent + "  - name: D\n";
                        indent += "    ";
                      }
                      // Two hundred levels in each prefab, and the innermost object is the next prefab.
                      for (int p = 0; p < 20; ++p) {
                        a.Write("prefabs/Deep" + std::to_string(p) + ".yaml", deep + indent + "children:\n" + indent +
                                                                                  "  - prefab: prefabs/Deep" +
                                                                                  std::to_string(p + 1) + ".yaml\n");
                      }
                      a.Write("scenes/Level.yaml", "objects:\n  - prefab: prefabs/Deep0.yaml\n");
                    },
                    "scenes/Level.yaml", "prefabs/Deep1.yaml:", "objects nest more than 256 deep"},
        HostileCase{"AliasBomb",
                    [](const TempAssets& a, const std::string&) {
                      std::string bomb = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
                      // Each list holds ten aliases of the one before, so a8 stands for a billion
                      // scalars in a few short lines. Counting nodes, a0 has 11, a1 111, a2 1111,
                      // a3 11111 and a4 111111: the limit of 50000 is first passed in a4, on the
                      // fifth line, as the message expects.
                      for (int i = 1; i < 9; ++i) {
                        std::string prev = "*a" + std::to_string(i - 1);
                        bomb += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + prev;
                        for (int k = 0; k < 9; ++k) bomb += ", " + prev;
                        bomb += "]\n";
                      }
                      a.Write("scenes/Bomb.yaml", bomb + "objects: *a8\n");
                    },
                    "scenes/Bomb.yaml", "scenes/Bomb.yaml:5:", "aliases expand to more than 50000 nodes"},
        HostileCase{"AliasInsideItsOwnAnchor",
                    [](const TempAssets& a, const std::string&) {
                      a.Write("scenes/Loop.yaml", "objects: &o\n  - name: A\n    children: *o\n");
                    },
                    "scenes/Loop.yaml", "scenes/Loop.yaml:3:15: an alias may not refer to the node that contains it"},
        HostileCase{"KeyRepeatedOnAnObject",
                    [](const TempAssets& a, const std::string&) {
                      // Another key stands between the two names, so comparing neighbouring keys
                      // would not find the repeat.
                      a.Write("scenes/Twice.yaml", "objects:\n  - name: A\n    tag: Player\n    name: B\n");
                    },
                    "scenes/Twice.yaml", "scenes/Twice.yaml:4:5: object 'A', 'name' is set twice (first at line 2)"},
        HostileCase{"EmptyFile", [](const TempAssets& a, const std::string&) { a.Write("scenes/Empty.yaml", ""); },
                    "scenes/Empty.yaml", "scenes/Empty.yaml:1:1: the file is empty (expected 'objects:')"},
        HostileCase{"NoObjects",
                    [](const TempAssets& a, const std::string&) { a.Write("scenes/None.yaml", "scene: None\n"); },
                    "scenes/None.yaml", "scenes/None.yaml:1:1: expected 'objects:' with a list of objects"},
        // Values that read as numbers but mean nothing: refused, never kept.
        HostileCase{
            "CapsuleAxisOutOfRange",
            [](const TempAssets& a, const std::string&) {
              a.Write("scenes/Cap.yaml",
                      "objects:\n  - name: C\n    components:\n      - type: CapsuleCollider\n"
                      "        direction: 7\n");
            },
            "scenes/Cap.yaml",
            "scenes/Cap.yaml:5:20: object 'C', component 'CapsuleCollider', field 'direction', expected 0 to 2, "
            "found 7"},
        HostileCase{"NanInAMaterialsColour",
                    [](const TempAssets& a, const std::string&) {
                      // `.nan` is YAML's spelling of NaN. Both `c < 0` and `c > 1` are false for
                      // it, so a range check written that way would let it through. The checker is
                      // asked about the scene and must follow it into the material.
                      a.Write("materials/N.yaml", "color: [.nan, 0, 0]\n");
                      a.Write("scenes/W.yaml",
                              "objects:\n  - name: W\n    components:\n      - type: MeshRenderer\n"
                              "        materials: [materials/N.yaml]\n");
                    },
                    "scenes/W.yaml", "materials/N.yaml:1:9: field 'color', colour components go from 0 to 1"},
        HostileCase{"NanInAMaterialsFloats",
                    [](const TempAssets& a, const std::string&) {
                      // The message for this entry gives no range, so finiteness is what is
                      // tested.
                      a.Write("materials/F.yaml", "floats: {_Opaque: .nan}\n");
                      a.Write("scenes/W.yaml",
                              "objects:\n  - name: W\n    components:\n      - type: MeshRenderer\n"
                              "        materials: [materials/F.yaml]\n");
                    },
                    "scenes/W.yaml", "materials/F.yaml:1:19: field 'floats', '_Opaque' needs a finite number"},
        HostileCase{"AComponentReferenceToAnotherKind",
                    [](const TempAssets& a, const std::string&) {
                      // The id 5 does exist, so looking it up succeeds; the refusal has to come
                      // from comparing the kind found with the kind the field needs.
                      a.Write("scenes/Ref.yaml",
                              "objects:\n  - name: A\n    components:\n      - type: BoxCollider\n        id: 5\n"
                              "  - name: B\n    components:\n      - type: MoveHero\n        _rb: 5\n");
                    },
                    "scenes/Ref.yaml",
                    "scenes/Ref.yaml:9:14: object 'B', component 'MoveHero', field '_rb', the reference is a "
                    "BoxCollider of object 'A', not a Rigidbody"},
        // A megabyte of junk where a number goes is named, not echoed whole.
        HostileCase{"AHugeBadToken",
                    [](const TempAssets& a, const std::string&) {
                      // The expected text holds the start of the token and its full size, so the
                      // message must be shortened and still tell how much was there.
                      a.Write("scenes/Big.yaml",
                              "objects:\n  - name: C\n    components:\n      - type: CapsuleCollider\n"
                              "        radius: " +
                                  std::string(10'000'000, 'x') + "\n");
                    },
                    "scenes/Big.yaml", "scenes/Big.yaml:5:17: object 'C', component 'CapsuleCollider', field 'radius'",
                    "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (10000000 bytes)"}),
    [](const testing::TestParamInfo<HostileCase>& c) { return std::string(c.param.name); });

}  // namespace
