// A trampoline's show: the "Play" animation and the effect object picked by
// the hero's chained jumps.

#include <gtest/gtest.h>

#include <string>

#include "tests/jumping/JumpWorld.h"

namespace {

using jump_test::AddHero;
using jump_test::AddPad;
using jump_test::Hero;
using jump_test::Pad;
using jump_test::Touching;
using runner_test::RunnerWorld;

// Calls a pad's collision and trigger handlers directly and checks which of its three effect
// objects stay active and how often "Play" was triggered. A collision by the hero picks an effect
// from the jump factor, while a trigger entry only plays the animation.
TEST(Tramoline, TheHerosChainPicksTheEffect) {
  struct Case {
    float jumpFactor;
    int shown;  // -1: nothing changes and nothing plays
  };
  for (Case c : {Case{0, -1}, Case{1, 0}, Case{2, 0}, Case{2.5f, -1}, Case{3, 2}, Case{4, 2}, Case{5, 2}}) {
    SCOPED_TRACE("jumpFactor " + std::to_string(c.jumpFactor));
    // A new world for each case, since effects hidden by one case would otherwise still be hidden
    // in the next.
    RunnerWorld w;
    Hero h = AddHero(w);
    Pad pad = AddPad(w, "Pad", {0, 0, 30}, /*solid=*/false);
    w.Step();
    h.jumping->jumpFactor = c.jumpFactor;
    pad.trampoline->OnCollisionEnter(Touching(h.runner.go));
    // With -1 all three must still be active, as they began; with factor 3 the index is 2, so
    // effects 0 and 1 are off.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pad.fx[i]->activeSelf(), c.shown < 0 || i == c.shown) << "effect " << i;
    EXPECT_EQ(RunnerWorld::Triggers("Pad", "Play"), c.shown < 0 ? 0 : 1);
  }
}

TEST(Tramoline, TheOpponentAndPlainBodiesChangeNothing) {
  RunnerWorld w;
  Hero h = AddHero(w);
  runner_test::Runner rival = w.AddRunner("Rival", 1, 0, 0, /*isEnemy=*/true);
  cd::GameObject* crate = w.world.Create("Crate");
  Pad pad = AddPad(w, "Pad", {0, 0, 30}, /*solid=*/false);
  w.Step();
  // Factor 1 would leave only effect 0 active if the hero had landed, so three active effects show
  // that the other bodies were turned away.
  h.jumping->jumpFactor = 1;
  pad.trampoline->OnCollisionEnter(Touching(rival.go));
  pad.trampoline->OnCollisionEnter(Touching(crate));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pad.fx[i]->activeSelf());
  EXPECT_EQ(RunnerWorld::Triggers("Pad", "Play"), 0);
}

TEST(Tramoline, ARunnerEnteringTheVolumePlaysItWhoeverItIs) {
  RunnerWorld w;
  AddHero(w);
  runner_test::Runner rival = w.AddRunner("Rival", 1, 0, 0, /*isEnemy=*/true);
  cd::GameObject* other = w.AddBox("Crate", "Untagged", {5, 0, 5}, {1, 1, 1});
  Pad pad = AddPad(w, "Pad", {0, 0, 30}, /*solid=*/false);
  w.Step();
  pad.trampoline->OnTriggerEnter(rival.go->GetComponent<cd::Collider>());
  pad.trampoline->OnTriggerEnter(other->GetComponent<cd::Collider>());
  EXPECT_EQ(RunnerWorld::Triggers("Pad", "Play"), 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pad.fx[i]->activeSelf());
}

}  // namespace
