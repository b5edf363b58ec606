// Trigger and collision callbacks: enter once, stay every step, exit once
// (also when a side goes away), errors kept to their callback, ignored pairs.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Lifecycle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/PhysicsKit.h"

namespace cd::test {
namespace {

// Shared scene for the trigger tests. Each test calls GlideThroughTrigger first, because the
// object and probe pointers are null until then.
class ContactTest : public ::testing::Test {
 protected:
  // A trigger volume spanning z 4..6, and a ball gliding through it along +z
  // at 5 units per second (0.1 per step), without gravity.
  void GlideThroughTrigger() {
    zone = MakeBox(world, "Zone", {0, 0, 5}, {2, 2, 2}, true);
    zoneProbe = zone->AddComponent<ContactProbe>();
    // With radius 0.5 the ball first touches the zone at z 3.5, about 35 steps after the start.
    ball = MakeSphere(world, "Ball", {0, 0, 0}, 0.5f);
    AddBody(ball, false)->setVelocity({0, 0, 5});
    ballProbe = ball->AddComponent<ContactProbe>();
  }

  /// Steps until the ball is well inside the zone.
  void StepIntoZone() {
    // At 0.1 per step this puts the ball near z 4.5, about ten steps after first touch and well
    // before it leaves at 6.5. A failed ASSERT here returns from this helper only, and the calling
    // test carries on.
    Steps(world, 45);
    ASSERT_EQ(zoneProbe->Count("TriggerEnter:Ball"), 1);
  }

  TestWorld world;
  GameObject* zone = nullptr;
  GameObject* ball = nullptr;
  ContactProbe* zoneProbe = nullptr;
  ContactProbe* ballProbe = nullptr;
};

TEST_F(ContactTest, TriggerEntersOnceStaysEveryStepAndExitsOnce) {
  GlideThroughTrigger();
  int lastStays = 0;
  // Counts the steps in which the stay total rose. The allowed 28 to 30 leaves room for the
  // boundary steps at either end.
  int stepsInside = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(world, 1);
    int stays = zoneProbe->CountKind("TriggerStay");
    if (stays > lastStays) {
      EXPECT_EQ(stays, lastStays + 1) << "one stay per step";
      ++stepsInside;
    }
    lastStays = stays;
  }
  // The overlap lasts from z 3.5 to z 6.5: 30 steps of 0.1.
  EXPECT_NEAR(stepsInside, 29, 1);
  // Both sides must report the same story, each naming the other, with enter as the very first
  // event and exit as the very last.
  for (ContactProbe* probe : {zoneProbe, ballProbe}) {
    const char* other = probe == zoneProbe ? "Ball" : "Zone";
    EXPECT_EQ(probe->Count(std::string("TriggerEnter:") + other), 1);
    EXPECT_EQ(probe->Count(std::string("TriggerExit:") + other), 1);
    EXPECT_EQ(probe->events.front(), std::string("TriggerEnter:") + other);
    EXPECT_EQ(probe->events.back(), std::string("TriggerExit:") + other);
    EXPECT_EQ(probe->CountKind("CollisionEnter"), 0) << "a trigger never collides";
  }
}

// One way for a side to leave an overlap. The actions are plain function pointers, so their
// lambdas cannot capture and get both objects as arguments.
struct LeaveCase {
  const char* name;
  void (*leave)(GameObject* ball, GameObject* zone);
  // True where the ball object stays active and its probe can still listen; false where the probe
  // goes away together with the object.
  bool ballHearsExit;  // whether the ball's own components hear it
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class LeaveTest : public ContactTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, SideThatGoesAwayDeliversTheExitOnce) {
  GlideThroughTrigger();
  StepIntoZone();
  Steps(world, 1);  // the frame the side goes away

  // Taken before the action, because destroying the ball also destroys its probe. The Ref can be
  // tested afterwards, while the raw ballProbe would dangle.
  Ref<ContactProbe> ballSide(ballProbe);
  GetParam().leave(ball, zone);
  Steps(world, 1);  // destroys happen at the end of a frame

  EXPECT_EQ(zoneProbe->CountKind("TriggerExit"), 1);
  if (ballSide) {
    EXPECT_EQ(ballSide->CountKind("TriggerExit"), GetParam().ballHearsExit ? 1 : 0);
  }
  // The exit is already in this total, so a repeated exit, a late stay or a new enter during the
  // next ten steps would change it.
  int zoneEvents = static_cast<int>(zoneProbe->events.size());
  Steps(world, 10);
  EXPECT_EQ(static_cast<int>(zoneProbe->events.size()), zoneEvents) << "nothing more once gone";
}

// The zone object and its probe survive each of these actions, which the test relies on when it
// reads zoneProbe afterwards.
const LeaveCase kLeaveCases[] = {
    {"BallColliderDisabled", [](GameObject* b, GameObject*) { b->GetComponent<SphereCollider>()->setEnabled(false); },
     true},
    {"BallBodyDisabled", [](GameObject* b, GameObject*) { b->GetComponent<Rigidbody>()->setEnabled(false); }, true},
    {"BallDeactivated", [](GameObject* b, GameObject*) { b->SetActive(false); }, false},
    {"BallDestroyed", [](GameObject* b, GameObject*) { Destroy(b); }, false},
    {"ZoneColliderDisabled", [](GameObject*, GameObject* z) { z->GetComponent<BoxCollider>()->setEnabled(false); },
     true},
};

// Uses the case's name as the test name suffix, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Leaves, LeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The ball is still inside, near z 4.8 at the end, so the second enter comes from the collider
// returning and not from movement. Switching off gives the single exit; the new overlap has not
// ended yet.
TEST_F(ContactTest, ReenabledColliderEntersAgain) {
  GlideThroughTrigger();
  StepIntoZone();
  auto* collider = ball->GetComponent<SphereCollider>();
  collider->setEnabled(false);
  Steps(world, 1);
  collider->setEnabled(true);
  Steps(world, 2);

  EXPECT_EQ(zoneProbe->Count("TriggerEnter:Ball"), 2);
  EXPECT_EQ(zoneProbe->Count("TriggerExit:Ball"), 1);
}

TEST_F(ContactTest, ExitCallbackThatDisablesTheOtherSideIsSafe) {
  GlideThroughTrigger();
  StepIntoZone();
  // The zone switches the ball off when it hears the ball leave.
  zoneProbe->hook = [this](const std::string& callback) {
    // Runs during delivery of the exit, so the other half of the pair is switched off while its
    // contact is being closed. That must not produce a second exit.
    if (callback == "TriggerExit") ball->SetActive(false);
  };
  zone->GetComponent<BoxCollider>()->setEnabled(false);
  Steps(world, 3);

  EXPECT_EQ(zoneProbe->CountKind("TriggerExit"), 1);
  EXPECT_FALSE(ball->activeInHierarchy());
}

TEST_F(ContactTest, TriggersOnlyPairWithBodies) {
  // Two static volumes overlapping: no body, no callbacks.
  GameObject* a = MakeBox(world, "A", {0, 0, 0}, {2, 2, 2}, true);
  // A solid box, overlapping A from x -0.5 to 1. Neither object has a Rigidbody, so the pair is
  // not reported even though one side is a trigger.
  MakeBox(world, "B", {0.5f, 0, 0}, {2, 2, 2});
  auto* probe = a->AddComponent<ContactProbe>();
  Steps(world, 5);
  EXPECT_TRUE(probe->events.empty());
}

// --- Collisions -----------------------------------------------------------------

class CollisionTest : public ::testing::Test {
 protected:
  // The floor's top is at y 0.5, so the ball comes to rest with its centre at y 1. A second call
  // creates a new pair and overwrites the pointers, leaving the earlier objects in the world.
  void DropBallOnFloor() {
    floor = MakeBox(world, "Floor", {0, 0, 0}, {10, 1, 10});
    floorProbe = floor->AddComponent<ContactProbe>();
    ball = MakeSphere(world, "Ball", {0, 2, 0}, 0.5f);
    body = AddBody(ball);
    ballProbe = ball->AddComponent<ContactProbe>();
  }

  TestWorld world;
  GameObject* floor = nullptr;
  GameObject* ball = nullptr;
  Rigidbody* body = nullptr;
  ContactProbe* floorProbe = nullptr;
  ContactProbe* ballProbe = nullptr;
};

TEST_F(CollisionTest, LandingEntersOnceThenStaysWithContactsOnBothSides) {
  DropBallOnFloor();
  Steps(world, 100);

  EXPECT_EQ(ballProbe->Count("CollisionEnter:Floor"), 1);
  EXPECT_EQ(floorProbe->Count("CollisionEnter:Ball"), 1);
  EXPECT_EQ(ballProbe->CountKind("CollisionExit"), 0) << "resting does not flicker";
  EXPECT_GT(ballProbe->Count("CollisionStay:Floor"), 50);
  // Equal totals show that a stay is delivered to both sides or to neither.
  EXPECT_EQ(ballProbe->Count("CollisionStay:Floor"), floorProbe->Count("CollisionStay:Ball"));

  const Collision& seenByBall = ballProbe->lastCollision;
  EXPECT_EQ(seenByBall.gameObject, floor);
  // The floor has no body, so the ball sees null here, while the floor sees the ball's body below.
  EXPECT_EQ(seenByBall.rigidbody, nullptr);
  ASSERT_FALSE(seenByBall.contacts.empty());
  EXPECT_GT(seenByBall.contacts[0].normal.y, 0.99f) << "from the floor towards the ball";
  EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.5f, 0.02f);
  const Collision& seenByFloor = floorProbe->lastCollision;
  EXPECT_EQ(seenByFloor.rigidbody, body);
  ASSERT_FALSE(seenByFloor.contacts.empty());
  // The same contact seen from the other side: the normal is reversed, so each side gets one that
  // points towards itself.
  EXPECT_LT(seenByFloor.contacts[0].normal.y, -0.99f);
}

TEST_F(CollisionTest, LeavingExitsOnce) {
  DropBallOnFloor();
  // Lets the ball land and settle first, as there has to be a contact before the upward velocity
  // can break it.
  Steps(world, 60);
  body->setVelocity({0, 8, 0});
  Steps(world, 20);

  EXPECT_EQ(ballProbe->Count("CollisionExit:Floor"), 1);
  EXPECT_EQ(floorProbe->Count("CollisionExit:Ball"), 1);
}

TEST_F(CollisionTest, ErrorInOneCallbackDoesNotStopTheOthers) {
  DropBallOnFloor();
  // Throws on enter only, so the stays counted at the end show that a failed callback does not
  // silence its component.
  floorProbe->hook = [](const std::string& callback) {
    if (callback == "CollisionEnter") throw std::runtime_error("floor callback failed");
  };
  // A second listener on the object whose first one throws, to show that the error does not cut
  // short delivery to the rest.
  auto* second = floor->AddComponent<ContactProbe>();

  Steps(world, 60);

  EXPECT_TRUE(world.LogContains("floor callback failed"));
  EXPECT_EQ(second->Count("CollisionEnter:Ball"), 1) << "the next component on the same object";
  EXPECT_EQ(ballProbe->Count("CollisionEnter:Floor"), 1) << "the other side";
  EXPECT_GT(floorProbe->Count("CollisionStay:Ball"), 10) << "later callbacks of the failing one";
}

TEST_F(CollisionTest, IgnoredPairPassesThrough) {
  struct Case {
    const char* name;
    // With 60 the contact already exists, so ignoring the pair must also release a ball that is at
    // rest, not just prevent new contacts.
    int stepsBeforeIgnoring;  // 0: before the fall; 60: resting on the floor
  };
  for (Case c : {Case{"before contact", 0}, Case{"while resting", 60}}) {
    SCOPED_TRACE(c.name);
    // The second case builds its floor in the same place, so the first pair is switched off to
    // keep it from catching or striking the new ball. In the first case there is nothing to switch
    // off yet.
    if (ball) {
      floor->SetActive(false);
      ball->SetActive(false);
    }
    DropBallOnFloor();
    Steps(world, c.stepsBeforeIgnoring);
    Physics::IgnoreCollision(ball->GetComponent<SphereCollider>(), floor->GetComponent<BoxCollider>());
    // A resting ball has already had its enter, so the check is that the count does not grow, not
    // that it is zero.
    int entersBefore = ballProbe->CountKind("CollisionEnter");
    Steps(world, 60);
    // The floor's underside is at y -0.5, so at this height the ball has gone right through.
    EXPECT_LT(ball->position().y, -2.0f);
    EXPECT_EQ(ballProbe->CountKind("CollisionEnter"), entersBefore);
  }
}

TEST_F(CollisionTest, IgnoringStopsWhenAskedTo) {
  DropBallOnFloor();
  auto* sphere = ball->GetComponent<SphereCollider>();
  auto* box = floor->GetComponent<BoxCollider>();
  Physics::IgnoreCollision(sphere, box);
  // Passing false undoes the call above before the fall starts, so the ball rests at 0.5 + 0.5 =
  // 1.
  Physics::IgnoreCollision(sphere, box, false);
  Steps(world, 100);
  EXPECT_NEAR(ball->position().y, 1.0f, 0.02f);
}

// The collider sits on the child and the body on the parent. One landing must reach the probes on
// both, once each, though the cart has no collider of its own.
TEST_F(CollisionTest, ChildColliderReportsToItsObjectAndToTheBody) {
  floor = MakeBox(world, "Floor", {0, 0, 0}, {10, 1, 10});
  GameObject* cart = world.Create("Cart", {0, 3, 0});
  GameObject* wheel = world.Create("Wheel");
  wheel->SetParent(cart, false);
  wheel->setLocalPosition({0, -1, 0});
  wheel->AddComponent<SphereCollider>();
  // Keeps the cart upright, so the wheel stays beneath it and is what meets the floor.
  AddBody(cart)->setFreezeRotation(true);
  auto* cartProbe = cart->AddComponent<ContactProbe>();
  auto* wheelProbe = wheel->AddComponent<ContactProbe>();

  Steps(world, 100);

  EXPECT_EQ(wheelProbe->Count("CollisionEnter:Floor"), 1);
  EXPECT_EQ(cartProbe->Count("CollisionEnter:Floor"), 1);
  // The cart is told of the floor's collider, the far side of the contact, and not of its own
  // wheel.
  EXPECT_EQ(cartProbe->lastCollision.collider, floor->GetComponent<BoxCollider>());
}

// Sensor and zone are both triggers, and the sensor has no body of its own. Its parent's body
// carries it through the zone, y -3.5 to -2.5, and that is enough for the pair to be reported.
// Ball and sensor are counted by name, so each needs its own enter.
TEST_F(CollisionTest, TriggerCarriedByABodyFollowsIt) {
  GameObject* zone = MakeBox(world, "Zone", {0, -3, 0}, {4, 1, 4}, true);
  auto* zoneProbe = zone->AddComponent<ContactProbe>();
  GameObject* faller = MakeSphere(world, "Ball", {0, 2, 0}, 0.5f);
  AddBody(faller);
  GameObject* sensor = MakeSphere(world, "Sensor", {}, 0.3f, true);
  sensor->SetParent(faller, false);

  Steps(world, 60);

  EXPECT_EQ(zoneProbe->Count("TriggerEnter:Ball"), 1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter:Sensor"), 1);
  EXPECT_EQ(zoneProbe->Count("TriggerExit:Sensor"), 1);
}

}  // namespace
}  // namespace cd::test
