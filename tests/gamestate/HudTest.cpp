// The HUD between the player and the game state: the start freeze and tap to
// play, the level chain and reloads, the HUD toggle (developer mode), the camera switches, the
// sensitivity and level buttons with their labels, and the touch markers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "debugpanel/DebugPanelButton.h"
#include "debugpanel/DeveloperMode.h"
#include "gamestate/Buttons.h"
#include "gamestate/GameAssets.h"
#include "gamestate/GameManager.h"
#include "gamestate/LevelButton.h"
#include "gamestate/OnLevelButton.h"
#include "gamestate/Preloader.h"
#include "gamestate/TapToStart.h"
#include "gamestate/winPannel.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "runners/MoveHero.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::Vector2;
using cd::Vector3;
using cd::test::TestWorld;

// The debug panel's entry button, with the object it hides at start.
cd::Component* AddDebugPanelButton(GameObject* go) {
  auto* entry = go->AddComponent<DebugPanel::DebugPanelButton>();
  GameObject* hidden = go->scene()->CreateObject("DebugPanelHint");
  hidden->SetParent(go, false);
  // Set before the object wakes: HudWorld calls this between BeginLoading and Activate, so the
  // reference is filled by the time the button hides its object.
  entry->_button = cd::Ref<GameObject>(hidden);
  return entry;
}

int CountTrace(const std::string& text) {
  int n = 0;
  // A matching line adds 1 however often the text occurs in it, so the result is a number of lines
  // and not of matches.
  for (const std::string& line : cd::Trace::Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// A level scene's HUD, woken together as the loader does: the game state, the
// registry with its rigs, overlay and HUD buttons, the hero (its controller
// switched off: only its working sensitivity is read), the settings panel
// with its three labels, the level label and the HUD's Buttons.
class HudWorld {
 public:
  // Switching a part off leaves its pointer null: debugButton without the debug button, heroMove
  // without the controller. The hero object itself exists either way and is registered as the
  // player.
  explicit HudWorld(bool withDebugButton = true, bool heroHasController = true) {
    cd::Trace::CaptureInMemory();
    cd::Scene& scene = world.scene();
    // From here to Activate nothing wakes, so components can be added and wired in any order. The
    // settings panel writes its level label on enable, which means textLevel has to be assigned
    // before Activate.
    scene.BeginLoading();
    state = world.Create("GameManager")->AddComponent<GameManager>();
    // The game state's stored sensitivity starts equal to the hero's working one below, but the
    // two are separate values and the tests move them apart.
    state->mouseSpeed = 0.5f;
    mainRig = world.Create("MainCamRig");
    secondRig = world.Create("SecondCamRig");
    tapToPlay = world.Create("TapToPlay");
    jumpX = world.Create("JumpXButton");
    turbo = world.Create("TurboButton");
    level = world.Create("LevelButton");
    level->SetActive(false);
    if (withDebugButton) {
      debugButton = world.Create("DebugButton");
      AddDebugPanelButton(debugButton);
    }
    GameObject* hero = world.Create("Hero");
    if (heroHasController) {
      heroMove = hero->AddComponent<MoveHero>();
      heroMove->setEnabled(false);
      heroMove->setMouseSensivity(0.5f);
    }
    GameObject* settings = world.Create("Settings");
    panel = settings->AddComponent<OnLevelButton>();
    panel->textLevel = AddLabel("SettingsLevel", settings);
    panel->Cam = AddLabel("CamMode", settings);
    panel->Sensa = AddLabel("Sensitivity", settings);
    GameObject* levelLabel = world.Create("LevelLabel");
    levelButton = levelLabel->AddComponent<LevelButton>();
    levelButton->text = levelLabel->AddComponent<cd::Text>();
    buttons = world.Create("Buttons")->AddComponent<Buttons>();

    registry = world.Create("GameAssets")->AddComponent<GameAssets>();
    registry->setMainCamRig(mainRig);
    registry->setSecondCamRig(secondRig);
    registry->setTapToPlay(tapToPlay);
    registry->setJumpX(jumpX->AddComponent<cd::Button>());
    registry->setTurboButton(turbo->AddComponent<cd::Button>());
    registry->setLevelButton(level->AddComponent<cd::Button>());
    registry->setPlayer(hero);
    scene.Activate();
  }

  // These three read the settings panel's own labels. The HUD's level label is a different text,
  // levelButton->text, refreshed per frame rather than by the level event.
  std::string LevelLabel() const { return panel->textLevel->text(); }
  std::string CamLabel() const { return panel->Cam->text(); }
  std::string SensaLabel() const { return panel->Sensa->text(); }

  TestWorld world;
  // Plain pointers into the world's scene, which own nothing. One that a test destroys, as with
  // the panel, must not be used after the frame that removes it.
  GameManager* state = nullptr;
  GameAssets* registry = nullptr;
  GameObject* mainRig = nullptr;
  GameObject* secondRig = nullptr;
  GameObject* tapToPlay = nullptr;
  GameObject* jumpX = nullptr;
  GameObject* turbo = nullptr;
  GameObject* level = nullptr;
  GameObject* debugButton = nullptr;
  MoveHero* heroMove = nullptr;
  OnLevelButton* panel = nullptr;
  LevelButton* levelButton = nullptr;
  Buttons* buttons = nullptr;

 private:
  cd::Text* AddLabel(const std::string& name, GameObject* parent) {
    GameObject* go = world.Create(name);
    go->SetParent(parent, false);
    return go->AddComponent<cd::Text>();
  }
};

// --- Start freeze --------------------------------------------------------------

TEST(Buttons, ALevelStartsFrozenUntilStartTheGame) {
  HudWorld w;
  // The freeze comes from the start callbacks, so one frame has to run before the time scale reads
  // 0.
  w.world.Step();
  EXPECT_EQ(cd::Time::timeScale(), 0.0f);
  const float frozenAt = cd::Time::time();
  // Set directly on the game state, without a click or an event: the label can follow only because
  // its per-frame callback reads the number again.
  w.state->setLevelNumber(4);
  w.world.Step(10);
  EXPECT_EQ(cd::Time::time(), frozenAt) << "game time stands still";
  EXPECT_EQ(w.levelButton->text->text(), "Level 4") << "per-frame callbacks keep running";
  EXPECT_TRUE(w.tapToPlay->activeSelf());

  w.buttons->StartTheGame();
  EXPECT_EQ(cd::Time::timeScale(), 1.0f);
  EXPECT_FALSE(w.tapToPlay->activeSelf());
  // Six frames of 0.05 s at scale 1 add 0.3 s to the frozen time. Had the ten frozen frames
  // counted, the difference would be larger.
  w.world.Step(6, 0.05f);
  EXPECT_NEAR(cd::Time::time() - frozenAt, 0.3f, 1e-4f);
  EXPECT_TRUE(w.world.logs().empty());
}

// --- Scene chain and reloads ---------------------------------------------------

// The build list of the game, each scene built empty, and a game state so
// that the HUD's start finds one.
void UseChainScenes(TestWorld& world) {
  // The position in this list is the build index: Boot is 0, SimpleSceneGD is 1, and the scenes
  // "2" to "5" have the index that their name says. The first and last entries lie outside the
  // restart chain.
  world.engine().scenes().SetBuildList({"Boot", "SimpleSceneGD", "2", "3", "4", "5", "SampleScene"});
  // Loaded scenes hold no components, so nothing in them can log or ask for a further load and
  // disturb the checks.
  world.engine().scenes().SetLoader(
      [](const std::string& name, int index) { return std::make_unique<cd::Scene>(name, index); });
  world.Create("GameManager")->AddComponent<GameManager>();
}

TEST(Buttons, RestartLoadsTheNextSceneOfTheChainOncePerPress) {
  // Pairs of the scene that is active and the one a press must lead to. The last pair closes the
  // ring: "5" goes back to SimpleSceneGD, not to Boot or on to SampleScene.
  const std::pair<const char*, const char*> chain[] = {
      {"SimpleSceneGD", "2"}, {"2", "3"}, {"3", "4"}, {"4", "5"}, {"5", "SimpleSceneGD"}};
  for (const auto& [from, to] : chain) {
    TestWorld world(from);
    UseChainScenes(world);
    Buttons* buttons = world.Create("Buttons")->AddComponent<Buttons>();
    // Capture starts after the setup, so that the count below is about the press.
    cd::Trace::CaptureInMemory();
    buttons->Restart();
    EXPECT_EQ(world.engine().scenes().activeName(), from) << "a load waits for the end of the frame";
    world.Step();
    EXPECT_EQ(world.engine().scenes().activeName(), to) << "from " << from;
    // The final name alone would not show a press that loaded twice on its way there; the number
    // of scene events does.
    EXPECT_EQ(CountTrace("\"ev\":\"scene\""), 1) << "from " << from;
    EXPECT_TRUE(world.logs().empty()) << "from " << from;
  }
}

TEST(Buttons, RestartOutsideTheChainDoesNothing) {
  // Two scenes of the build list that are not in the chain, then near misses: wrong case, a
  // trailing space, and a number past the end. The name has to match exactly.
  for (const char* name : {"SampleScene", "Boot", "simplescenegd", "SimpleSceneGD ", "6"}) {
    TestWorld world(name);
    UseChainScenes(world);
    world.Create("Buttons")->AddComponent<Buttons>()->Restart();
    // No frame is needed: a request would be pending as soon as Restart returns.
    EXPECT_FALSE(world.engine().scenes().loadPending()) << "'" << name << "'";
  }
}

TEST(Buttons, TimedRestartAndTheResultPanelReloadTheFirstLevelScene) {
  for (bool fromPanel : {false, true}) {
    // Scene "4" tells the two behaviours apart: Restart would go on to "5" from here, while these
    // two go back to SimpleSceneGD.
    TestWorld world("4");
    UseChainScenes(world);
    GameObject* go = world.Create("HUD");
    if (fromPanel) {
      go->AddComponent<winPannel>()->Win();
    } else {
      go->AddComponent<Buttons>()->TimedRestart();
    }
    world.Step();
    EXPECT_EQ(world.engine().scenes().activeName(), "SimpleSceneGD");
  }
}

TEST(Preloader, LoadsBuildIndexOneInTheBackgroundAsDoesRestartLevel) {
  for (bool panel : {false, true}) {
    TestWorld world("Boot");
    UseChainScenes(world);
    GameObject* go = world.Create("Loader");
    if (panel) {
      // Has to come before AddComponent: the panel writes its label on enable, and this one has no
      // labels assigned.
      go->SetActive(false);  // only its handler is used
      go->AddComponent<OnLevelButton>()->OnRestartLevel();
    } else {
      go->AddComponent<Preloader>();
      world.Step();  // it asks from its start
    }
    // Unlike Restart's load, the preloader's is still pending after the frame that asked for it,
    // with Boot still active. Two more frames finish it on both paths.
    EXPECT_TRUE(world.engine().scenes().loadPending());
    EXPECT_EQ(world.engine().scenes().activeName(), "Boot");
    world.Step(2);
    EXPECT_EQ(world.engine().scenes().activeName(), "SimpleSceneGD");
    EXPECT_TRUE(world.logs().empty());
  }
}

// --- HUD toggle and camera switches --------------------------------------------

TEST(Buttons, TheHudToggleSwitchesDeveloperModeBothWays) {
  HudWorld w;
  const bool before = DeveloperMode::On();
  EXPECT_EQ(before, DeveloperMode::Default()) << "a run starts as its build says";
  w.buttons->ShowButtons();
  EXPECT_NE(DeveloperMode::On(), before);
  // The second press also puts the mode back as it was found; it is read through static calls, not
  // through this HUD.
  w.buttons->ShowButtons();
  EXPECT_EQ(DeveloperMode::On(), before);
  EXPECT_TRUE(w.world.logs().empty());
}

TEST(Buttons, ChangeCamShowsTheSecondRigAndLeavesTheStoredMode) {
  HudWorld w;
  // The second press shows that this switch goes one way: the second rig stays on and the stored
  // mode stays false, where the settings panel's ChangeCam flips both.
  for (int press = 0; press < 2; ++press) {
    w.buttons->ChangeCam();
    EXPECT_FALSE(w.mainRig->activeSelf());
    EXPECT_TRUE(w.secondRig->activeSelf());
    EXPECT_FALSE(w.state->isActiveCam());
  }
}

TEST(OnLevelButton, ChangeCamFlipsTheModeWhileItsLabelFollowsItsOwnFlag) {
  for (bool startSecond : {false, true}) {
    HudWorld w;
    w.state->setIsActiveCam(startSecond);
    // The same labels are expected for both starting modes. Starting with the main rig, the first
    // press shows the second rig and "CinematicCam"; starting with the second rig, it shows the
    // main rig and still "CinematicCam".
    const char* labels[] = {"CinematicCam", "Cam", "CinematicCam"};
    bool second = startSecond;
    for (const char* label : labels) {
      w.panel->ChangeCam();
      second = !second;
      EXPECT_EQ(w.state->isActiveCam(), second);
      EXPECT_EQ(w.mainRig->activeSelf(), !second);
      EXPECT_EQ(w.secondRig->activeSelf(), second);
      EXPECT_EQ(w.CamLabel(), label) << "starting with the second rig: " << startSecond;
    }
  }
}

// --- Sensitivity and level buttons ---------------------------------------------

TEST(OnLevelButton, SensitivityStepsByATenthWithoutBoundsAndLogsEachPress) {
  HudWorld w;
  for (int i = 0; i < 6; ++i) w.panel->MouseMinus();
  // 0.5 less six steps of 0.1 is -0.1, so the value passes zero without being held there. The
  // tolerance takes up the rounding of repeated float steps.
  EXPECT_NEAR(w.state->mouseSpeed, -0.1f, 1e-5f);
  EXPECT_EQ(w.world.CountLog("-"), 6);
  w.panel->MousePlus();
  EXPECT_NEAR(w.state->mouseSpeed, 0.0f, 1e-5f);
  EXPECT_EQ(w.world.CountLog("+"), 1);
}

TEST(OnLevelButton, SensitivityLabelShowsTheHerosWorkingValue) {
  HudWorld w;
  // 2.0 is in none of the rows below, so a label taken from the game state would fail on the first
  // one.
  w.state->mouseSpeed = 2.0f;  // the runner copies it at its own moments, not the label
  // The text is the short decimal form: no trailing zeros, no ".0" on a whole number, and seven
  // digits for a third.
  const std::pair<float, const char*> shown[] = {
      {0.5f, "0.5"}, {0.3f, "0.3"}, {1.25f, "1.25"}, {-0.1f, "-0.1"}, {1.0f / 3.0f, "0.3333333"}, {12.0f, "12"}};
  for (const auto& [value, text] : shown) {
    w.heroMove->setMouseSensivity(value);
    // The label is rewritten per frame, so a new value shows only after a step.
    w.world.Step();
    EXPECT_EQ(w.SensaLabel(), text);
  }
}

TEST(OnLevelButton, AHeroWithoutAControllerFailsOnlyTheSensitivityLabel) {
  HudWorld w(true, false);
  w.state->setLevelNumber(3);
  w.world.Step();
  // The missing component is named in the log, and the frame goes on to the other callbacks
  // instead of ending there.
  EXPECT_TRUE(w.world.LogContains("MoveHero"));
  EXPECT_EQ(w.levelButton->text->text(), "Level 3") << "the next callbacks still run";
}

TEST(OnLevelButton, OnClickStepsTheLevelThroughTheGameStateAndRelabels) {
  HudWorld w;
  EXPECT_EQ(w.LevelLabel(), "Level 1") << "written on enable";
  w.world.Step();  // subscribes on start
  // False steps down and true steps up, with no lower bound: 1 goes to 0 and -1, then three steps
  // up give 2. The click raises levelRestart, the game state changes its number, and levelUpdate
  // brings the new number back to the label.
  w.panel->OnClick(false);
  EXPECT_EQ(w.state->LevelNumber(), 0);
  EXPECT_EQ(w.LevelLabel(), "Level 0");
  w.panel->OnClick(false);
  EXPECT_EQ(w.LevelLabel(), "Level -1");
  w.panel->OnClick(true);
  w.panel->OnClick(true);
  w.panel->OnClick(true);
  EXPECT_EQ(w.state->LevelNumber(), 2);
  EXPECT_EQ(w.LevelLabel(), "Level 2");

  // With nobody listening to levelRestart (the game state's destroy step
  // takes its own handler away), a click changes nothing.
  w.state->OnDestroy();
  w.panel->OnClick(true);
  // OnDestroy was called by hand, so the game state still exists and can be read. The panel
  // changes neither the number nor its label by itself.
  EXPECT_EQ(w.state->LevelNumber(), 2);
  EXPECT_EQ(w.LevelLabel(), "Level 2");
}

TEST(OnLevelButton, ADestroyedPanelNoLongerHearsLevelUpdates) {
  HudWorld w;
  w.world.Step();
  EXPECT_TRUE(w.state->levelUpdate.hasSubscribers());
  cd::Destroy(w.panel->gameObject());
  // Destruction takes effect with the frame, and the panel has to drop its subscription then. It
  // was the event's last subscriber, so the event ends up empty.
  w.world.Step();
  EXPECT_FALSE(w.state->levelUpdate.hasSubscribers());
  w.state->LeverRestart(1);  // would reach a freed panel if it were still subscribed
  // The game state takes the step itself, 1 + 1 = 2, with no listener left.
  EXPECT_EQ(w.state->LevelNumber(), 2);
}

// --- Touch markers ---------------------------------------------------------------

class MarkerWorld {
 public:
  MarkerWorld() {
    tapTemplate = world.Create("TapMarker");
    swipeTemplate = world.Create("SwipeMarker");
    GameObject* holder = world.Create("TouchMarkers", {0, 1, 4});
    // The quarter turn is there to be ignored: spawned copies take the holder's place but not its
    // rotation.
    holder->setEulerAngles({0, 90, 0});
    markers = holder->AddComponent<TapToStart>();
    markers->tap = tapTemplate;
    markers->swipe = swipeTemplate;
  }

  void Touch(cd::InputEventKind kind, int finger, Vector2 at) {
    cd::InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = at;
    // One event per frame: pushed first, then read by the step. A begin, move and end therefore
    // take three frames.
    cd::InputService::Push(e);
    world.Step();
  }
  void Begin(int finger, Vector2 at) { Touch(cd::InputEventKind::TouchBegin, finger, at); }
  void Move(int finger, Vector2 at) { Touch(cd::InputEventKind::TouchMove, finger, at); }
  void End(int finger, Vector2 at) { Touch(cd::InputEventKind::TouchEnd, finger, at); }

  /// Copies spawned of a template (the template itself not counted).
  std::vector<GameObject*> Copies(const GameObject* original) const {
    std::vector<GameObject*> out;
    for (const auto& go : world.engine().scenes().active()->objects()) {
      // A copy keeps its template's name, so the name finds it and the pointer comparison leaves
      // the template out.
      if (go.get() != original && go->name() == original->name()) out.push_back(go.get());
    }
    return out;
  }
  std::size_t Taps() const { return Copies(tapTemplate).size(); }
  std::size_t Swipes() const { return Copies(swipeTemplate).size(); }

  // Mutable so that the const counting methods can reach the engine through it.
  mutable TestWorld world;
  GameObject* tapTemplate = nullptr;
  GameObject* swipeTemplate = nullptr;
  TapToStart* markers = nullptr;
};

TEST(TapToStart, ATouchEndingWhereItBeganSpawnsOneTapAtTheMarkerPlace) {
  MarkerWorld w;
  w.Begin(0, {100, 200});
  w.world.Step(3);  // held still
  EXPECT_EQ(w.Taps(), 0u);
  w.End(0, {100, 200});
  // Further frames after the release must not spawn a second marker from the same touch.
  w.world.Step(2);
  ASSERT_EQ(w.Taps(), 1u);
  EXPECT_EQ(w.Swipes(), 0u);
  GameObject* copy = w.Copies(w.tapTemplate).front();
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_NEAR(cd::Vector3::Distance(copy->position(), Vector3(0, 1, 4)), 0.0f, 1e-5f);
  // The holder is turned by 90 degrees, yet the copy stands unrotated.
  EXPECT_NEAR(cd::Quaternion::Angle(copy->rotation(), cd::Quaternion::identity()), 0.0f, 1e-3f);
  EXPECT_EQ(w.markers->beginTouchPosition, Vector2(100, 200));
  EXPECT_EQ(w.markers->endTouchPosition, Vector2(100, 200));
}

TEST(TapToStart, AMovedTouchSpawnsOneSwipe) {
  MarkerWorld w;
  w.Begin(0, {100, 200});
  w.Move(0, {160, 210});
  w.End(0, {160, 210});
  EXPECT_EQ(w.Swipes(), 1u);
  EXPECT_EQ(w.Taps(), 0u);
  // Back where it began counts as a tap again.
  w.Begin(0, {300, 300});
  w.Move(0, {340, 300});
  // The touch went 40 to the right and came back. Only its begin and end points are compared, so
  // the way between them does not make it a swipe.
  w.End(0, {300, 300});
  EXPECT_EQ(w.Swipes(), 1u);
  EXPECT_EQ(w.Taps(), 1u);
}

TEST(TapToStart, OnlyTheFirstFingerCounts) {
  MarkerWorld w;
  w.Begin(0, {100, 200});
  // While finger 0 stays down, finger 1 makes what would be a tap and then what would be a swipe.
  w.Begin(1, {500, 500});
  w.End(1, {500, 500});
  w.Begin(1, {600, 500});
  w.Move(1, {650, 520});
  w.End(1, {650, 520});
  w.world.Step(2);
  EXPECT_EQ(w.Taps(), 0u);
  EXPECT_EQ(w.Swipes(), 0u);
  // The second finger must not overwrite the stored begin point, or finger 0's release below would
  // be taken for a swipe.
  EXPECT_EQ(w.markers->beginTouchPosition, Vector2(100, 200));
  w.End(0, {100, 200});
  EXPECT_EQ(w.Taps(), 1u);
  EXPECT_EQ(w.Swipes(), 0u);
}

}  // namespace
