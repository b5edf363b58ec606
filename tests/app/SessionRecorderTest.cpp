// The race recording of a session whose data changed under it: a replay runs
// on the files as they are from its first frame, so such a race is not
// written (with one warning), rather than written as a file that fails later.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "replay/ReplayFolder.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// Saves a material of the level mid-race, as a developer would with the game running.
class SavesAMaterialMidRace : public cd::Component {
  CD_COMPONENT(SavesAMaterialMidRace)
 public:
  static inline std::string path;
  // Once: the reload that follows makes this object anew.
  void Update() override {
    if (++frames_ != 300 || path.empty()) return;
    std::ofstream(path, std::ios::app) << "# saved\n";
    path.clear();
  }

 private:
  int frames_ = 0;
};

CD_REGISTER_COMPONENT(SavesAMaterialMidRace)
void SavesAMaterialMidRace::Describe(cd::TypeBuilder<SavesAMaterialMidRace>&) {}

int RacesRecorded(const std::string& dataDir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(cd::replay::ReplayFolder(dataDir), ec))
    n += e.path().filename().string().rfind("race-", 0) == 0;
  return n;
}

TEST(SessionRecorder, ARaceWhoseDataWasReloadedUnderItIsNotRecorded) {
  cd::test::TempAssets dir;
  const std::string assets = dir.dir() + "/assets";
  fs::copy(cd::test::TestWorld::AssetsDir(), assets, fs::copy_options::recursive);
  std::ofstream(assets + "/scenes/SimpleSceneGD.yaml", std::ios::app)
      << "  - name: Saver\n    components:\n      - type: SavesAMaterialMidRace\n";
  SavesAMaterialMidRace::path = assets + "/materials/Wall.yaml";

  cd::app::Options o;
  o.headless = true;
  o.autoplay = true;
  o.level = 1;
  o.assetsDir = assets;
  o.dataDir = dir.dir() + "/data";
  o.watchAssets = true;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(cd::app::RunGame(o), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("YOU WIN"), std::string::npos) << out << err;
  EXPECT_NE(err.find("the race was not recorded: 'materials/Wall.yaml' changed during the session"), std::string::npos)
      << err;
  EXPECT_EQ(RacesRecorded(o.dataDir), 0);

  // The same session without the save is recorded as ever.
  std::ofstream(assets + "/scenes/SimpleSceneGD.yaml", std::ios::trunc)
      << std::ifstream(cd::test::TestWorld::AssetsDir() + "/scenes/SimpleSceneGD.yaml").rdbuf();
  o.quiet = true;
  testing::internal::CaptureStdout();
  EXPECT_EQ(cd::app::RunGame(o), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(RacesRecorded(o.dataDir), 1);
}

}  // namespace
