// The component and tests that docs/first-component.md walks through: keep
// the two alike when either changes.

#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "tests/support/TestWorld.h"

namespace {

// --- The component (in a game folder it is Spinner.h and Spinner.cpp) ---------

// Turns its object about its own up axis while `spinning`; a HUD button can
// bind to Toggle.
class Spinner : public cd::Component {
  CD_COMPONENT(Spinner)
 public:
  float degreesPerSecond = 90.0f;
  bool spinning = true;

  void Update() override;
  void Toggle() { spinning = !spinning; }
};

CD_REGISTER_COMPONENT(Spinner)

void Spinner::Describe(cd::TypeBuilder<Spinner>& t) {
  t.Field("degreesPerSecond", &Spinner::degreesPerSecond)
      .Field("spinning", &Spinner::spinning)
      .Method("Toggle", &Spinner::Toggle);
}

void Spinner::Update() {
  // Game time: a frozen clock (time scale 0) stops the spin too.
  if (spinning) gameObject()->Rotate({0, degreesPerSecond * cd::Time::deltaTime(), 0});
}

// --- Its tests --------------------------------------------------------------------

constexpr const char* kScene = R"(
objects:
  - name: Wheel
    components:
      - type: Spinner
        degreesPerSecond: 45
)";

TEST(FirstComponent, SceneDataSetsTheFieldsAndGameTimeTurnsTheObject) {
  cd::test::TestWorld world;
  world.LoadYaml(kScene);
  cd::GameObject* wheel = world.scene().FindActiveByName("Wheel");
  ASSERT_NE(wheel, nullptr);
  world.StepSeconds(1.0f);
  EXPECT_NEAR(wheel->eulerAngles().y, 45.0f, 1e-3f);

  cd::Time::setTimeScale(0.0f);
  world.StepSeconds(1.0f);
  EXPECT_NEAR(wheel->eulerAngles().y, 45.0f, 1e-3f) << "a frozen clock stops it";
}

TEST(FirstComponent, TheDeclaredOperationIsFoundByItsName) {
  cd::test::TestWorld world;
  world.LoadYaml(kScene);
  auto* spinner = world.scene().FindActiveByName("Wheel")->GetComponent<Spinner>();
  ASSERT_TRUE(spinner->type().Invoke(*spinner, "Toggle", {}));
  EXPECT_FALSE(spinner->spinning);
}

TEST(FirstComponent, AMisspelledFieldIsADataErrorNamingTheLine) {
  cd::test::TestWorld world;
  cd::SceneLoadResult result = cd::SceneLoader::LoadText(R"(
objects:
  - name: Wheel
    components:
      - type: Spinner
        degreesPerSecnd: 45
)",
                                                         "wheel.yaml", "Test");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(std::string(result.errors[0].what()).find("wheel.yaml:6:"), std::string::npos) << result.errors[0].what();
}

}  // namespace
