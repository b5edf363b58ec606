// The game's data is sound, and bad data stops the game before its scene
// starts, with the file, line and column of the fault.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Checker.h"
#include "app/Game.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

std::string ReadAsset(const std::string& relativePath) {
  std::ifstream in(cd::test::TestWorld::AssetsDir() + "/" + relativePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Checker, EveryAssetOfTheGameIsSound) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int status = cd::app::RunCheck(cd::test::TestWorld::AssetsDir(), {});
  std::string problems = testing::internal::GetCapturedStderr();
  std::string summary = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << problems;
  EXPECT_EQ(summary.rfind("check: ", 0), 0u) << summary;
  EXPECT_NE(summary.find(", 0 problems"), std::string::npos) << summary;
}

TEST(Checker, AFileOutsideTheAssetsFolderIsCheckedAgainstThem) {
  // A modder's scene and prefab before they are copied in: their references
  // are the game's own prefabs and materials.
  cd::test::TempAssets mine;
  mine.Write("Mine.yaml", "objects:\n  - prefab: prefabs/Runner.yaml\n    name: Hero\n");
  mine.Write("prefabs/Hat.yaml",
             "objects:\n  - name: Hat\n    components:\n      - type: MeshRenderer\n"
             "        materials: [materials/Crown.yaml]\n");
  mine.Write("Broken.yaml", "objects:\n  - prefab: prefabs/Nope.yaml\n");
  for (const char* file : {"Mine.yaml", "prefabs/Hat.yaml"}) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int status = cd::app::RunCheck(cd::test::TestWorld::AssetsDir(), {mine.dir() + "/" + file});
    std::string problems = testing::internal::GetCapturedStderr();
    std::string summary = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << file << ": " << problems;
    EXPECT_NE(summary.find("check: 1 file, 0 problems"), std::string::npos) << summary;
  }
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int status = cd::app::RunCheck(cd::test::TestWorld::AssetsDir(), {mine.dir() + "/Broken.yaml"});
  std::string problems = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 2);
  EXPECT_NE(problems.find(mine.dir() + "/Broken.yaml:2:13: no prefab at 'prefabs/Nope.yaml'"), std::string::npos)
      << problems;
}

// The boot scene of the game and a first level whose finish has a flag that is
// not a boolean (line 7, where the value starts in column 18).
class BrokenLevel : public testing::Test {
 protected:
  void SetUp() override {
    assets.Write("build.yaml", "scenes:\n  - Boot\n  - SimpleSceneGD\n");
    assets.Write("scenes/Boot.yaml", ReadAsset("scenes/Boot.yaml"));
    assets.Write("scenes/SimpleSceneGD.yaml",
                 "scene: SimpleSceneGD\n"
                 "objects:\n"
                 "  - id: 1\n"
                 "    name: FinishLine\n"
                 "    components:\n"
                 "      - type: Finish\n"
                 "        Victory: maybe\n");
  }

  cd::test::TempAssets assets;
  const std::string where = "scenes/SimpleSceneGD.yaml:7:18";
};

TEST_F(BrokenLevel, TheCheckerReportsFileLineAndColumnWithStatusTwo) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int status = cd::app::RunCheck(assets.dir(), {});
  std::string problems = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 2);
  EXPECT_NE(problems.find(where), std::string::npos) << problems;
  EXPECT_NE(problems.find("Victory"), std::string::npos) << problems;
}

TEST_F(BrokenLevel, TheGameStopsWithStatusTwoBeforeTheLevelStarts) {
  cd::app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.quiet = true;
  o.assetsDir = assets.dir();
  // The game's log is its engine's own: the trace shows what it logged.
  o.traceFile = assets.dir() + "/trace.jsonl";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int status = cd::app::RunGame(o);
  testing::internal::GetCapturedStdout();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  std::ifstream trace(o.traceFile);
  std::vector<std::string> errors;
  std::string traced;
  for (std::string line; std::getline(trace, line);) {
    if (line.find("\"ev\":\"log\",\"kind\":\"error\"") != std::string::npos) errors.push_back(line);
    traced += line + "\n";
  }
  ASSERT_EQ(errors.size(), 1u) << traced;
  EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0];
  // --quiet keeps the log off standard error, never the reason for the failure.
  EXPECT_NE(said.find("citydash: " + assets.dir() + "/" + where), std::string::npos) << said;
  EXPECT_EQ(traced.find("\"name\":\"SimpleSceneGD\""), std::string::npos) << "no level scene ran";
}

}  // namespace
