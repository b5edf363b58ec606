// The flight path: arcs through point objects, their timing, and the flight
// of the object carrying the controller.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "jumping/ParabolaController.h"
#include "jumping/ParabolaFly.h"
#include "platform/core/ComponentType.h"
#include "platform/physics/Collider.h"
#include "tests/runners/RunnerWorld.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::GameObject;
using cd::Vector3;

using cd::test::kDt;

// Each component is compared on its own, so a failure names the coordinate that is off. The
// default tolerance fits values worked out exactly; tests that round to whole frames pass a wider
// one.
void ExpectNear(Vector3 got, Vector3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// A path root with one child per (name, position), in the given order.
GameObject* AddPath(cd::test::TestWorld& w, const std::vector<std::pair<std::string, Vector3>>& points) {
  GameObject* root = w.Create("Path");
  for (const auto& [name, at] : points) {
    GameObject* p = w.Create(name, at);
    p->SetParent(root, true);
  }
  return root;
}

// Each of the two legs is sqrt(2 * 2 + 5 * 5) = sqrt(29), about 5.39 long. The timing tests below
// count from that number.
const std::vector<std::pair<std::string, Vector3>> kHump = {{"1", {0, 0, 0}}, {"2", {0, 2, 5}}, {"3", {0, 0, 10}}};

// Length is the sum of the two straight legs, 2 * sqrt(29) or about 10.77, not the length of the
// curve. At speed 2 that gives about 5.39 s. An arc takes its time as a share from 0 to 1, while
// the path takes seconds, so half of completeDuration and 0.5 meet at the same middle point.
TEST(ParabolaFly, AHumpThroughThreePointsTakesItsLengthOverTheSpeed) {
  cd::test::TestWorld w;
  ParabolaFly fly(*AddPath(w, kHump));
  fly.RefreshTransforms(2.0f);
  ASSERT_EQ(fly.parabolas.size(), 1u);
  const Parabola3D& arc = fly.parabolas[0];
  EXPECT_FALSE(arc.tooClose);
  EXPECT_NEAR(arc.Length, 2.0f * std::sqrt(29.0f), 1e-4f);
  EXPECT_NEAR(fly.completeDuration, std::sqrt(29.0f), 1e-4f);  // about 5.39 s
  ExpectNear(arc.GetPositionAtTime(0.0f), {0, 0, 0});
  ExpectNear(arc.GetPositionAtTime(0.5f), {0, 2, 5});
  ExpectNear(arc.GetPositionAtTime(1.0f), {0, 0, 10});
  ExpectNear(fly.GetPositionAtTime(fly.completeDuration / 2), {0, 2, 5});
  EXPECT_NEAR(arc.parabola2D.E.x, 5.0f, 1e-4f);
  EXPECT_NEAR(arc.parabola2D.E.y, 2.0f, 1e-4f);
}

TEST(ParabolaFly, SpeedsOfZeroOrLessCountAsOne) {
  cd::test::TestWorld w;
  ParabolaFly fly(*AddPath(w, kHump));
  // One path is refreshed three times, so a refresh must replace the old duration and not add to
  // it. Dividing by 0 or -3 would give an endless or negative flight; counted as 1, both give
  // about 10.77 s, the same as a real speed of 1.
  for (float speed : {0.0f, -3.0f, 1.0f}) {
    fly.RefreshTransforms(speed);
    EXPECT_NEAR(fly.completeDuration, 2.0f * std::sqrt(29.0f), 1e-4f) << speed;
  }
}

TEST(ParabolaFly, PointsStackedAlmostVerticallyMoveOnlyInHeightAtTheStartColumn) {
  cd::test::TestWorld w;
  // The points lie at most 0.05 apart in x and z, too little to lay a parabola over the ground.
  // The arc then reports tooClose and keeps x = 1 and z = 2 of the first point, even though the
  // third lies at z = 2.05.
  ParabolaFly fly(*AddPath(w, {{"a", {1, 0, 2}}, {"b", {1.05f, 2, 2}}, {"c", {1, 1, 2.05f}}}));
  fly.RefreshTransforms(1.0f);
  const Parabola3D& arc = fly.parabolas[0];
  ASSERT_TRUE(arc.tooClose);
  for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    Vector3 p = arc.GetPositionAtTime(t);
    EXPECT_FLOAT_EQ(p.x, 1.0f) << t;
    EXPECT_FLOAT_EQ(p.z, 2.0f) << t;
  }
  EXPECT_NEAR(arc.GetPositionAtTime(0.0f).y, 0.0f, 1e-4f);
  EXPECT_GT(arc.GetPositionAtTime(0.5f).y, 1.0f) << "rises towards the middle point";
}

TEST(ParabolaFly, AMiddlePointOnTheChordFliesTheChord) {
  cd::test::TestWorld w;
  // With the middle point halfway along the straight line there is no bend to fit, and the arc
  // must still give finite positions. At t = 0.3 it is at (0, 0.6, 3).
  ParabolaFly fly(*AddPath(w, {{"1", {0, 0, 0}}, {"2", {0, 1, 5}}, {"3", {0, 2, 10}}}));
  fly.RefreshTransforms(1.0f);
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) ExpectNear(fly.parabolas[0].GetPositionAtTime(t), {0, 2 * t, 10 * t});
}

TEST(ParabolaFly, PointCountsAndNameOrder) {
  cd::test::TestWorld w;
  // Four points: the path is refused with the game's own error.
  GameObject* four = AddPath(w, {{"1", {}}, {"2", {}}, {"3", {}}, {"4", {}}});
  // The constructor itself refuses the count, so no half-built path exists afterwards. The failure
  // line is reached only when nothing was thrown.
  try {
    ParabolaFly fly(*four);
    ADD_FAILURE() << "four points built a path";
  } catch (const cd::EngineError& e) {
    EXPECT_STREQ(e.what(), "ParabolaRoot needs odd number of points");
  }

  // Five points in text order of their names ("10" before "2"), one of them
  // a grandchild: two arcs, the second leaving where the first lands.
  GameObject* five = AddPath(w, {{"2", {0, 0, 10}}, {"10", {0, 0, 0}}, {"3", {0, 3, 15}}, {"4", {0, 0, 20}}});
  GameObject* deep = w.Create("11", {0, 2, 5});
  deep->SetParent(five->child(0), true);
  // Arcs share their end points, so n points make (n - 1) / 2 arcs, which is why the count must be
  // odd. Here "10", "11", "2" form the first arc and "2", "3", "4" the second, whatever the order
  // of the children.
  ParabolaFly fly(*five);
  std::vector<std::string> order;
  for (auto& p : fly.Points) order.push_back(p->name());
  EXPECT_EQ(order, (std::vector<std::string>{"10", "11", "2", "3", "4"}));
  fly.RefreshTransforms(1.0f);
  ASSERT_EQ(fly.parabolas.size(), 2u);
  ExpectNear(fly.parabolas[0].GetPositionAtTime(1.0f), fly.parabolas[1].GetPositionAtTime(0.0f));
  // At speed 1 the first arc lasts 2 * sqrt(29), about 10.77 s, and the second 2 * sqrt(34), about
  // 11.66 s. The second value returned is the time since that arc began, in seconds, so 11.02 s
  // into the path gives arc 1 and 0.25. Past the end it keeps growing, here to about 12.66.
  auto [arc, within] = fly.GetParabolaIndexAtTime(fly.partDuration[0] + 0.25f);
  EXPECT_EQ(arc, 1);
  EXPECT_NEAR(within, 0.25f, 1e-4f);
  auto [last, beyond] = fly.GetParabolaIndexAtTime(fly.completeDuration + 1.0f);
  EXPECT_EQ(last, 1) << "time past the end stays on the last arc";
  EXPECT_NEAR(beyond, fly.partDuration[1] + 1.0f, 1e-3f);

  // An inactive point does not count: the other four are refused.
  five->child(3)->SetActive(false);
  // Child 3 of the root is "4". What remains is "10", "11", "2" and "3", an even count in which
  // the grandchild still has its place.
  EXPECT_THROW(ParabolaFly{*five}, ParabolaPointsError);
}

TEST(ParabolaFly, NamesSortInTextOrderWithoutRegardToCaseFirst) {
  std::vector<std::string> names = {"b", "10", "B", "a", "2", "A1"};
  // Plain character codes would put "A1" and "B" before "a". The input has "b" ahead of "B", and
  // the stable sort keeps that order if the comparison holds them equal.
  std::stable_sort(names.begin(), names.end(), ParabolaFly::NameLess);
  EXPECT_EQ(names, (std::vector<std::string>{"10", "2", "a", "A1", "b", "B"}));
}

// The pointers are borrowed from the test world. The order of the fields matters, as the last test
// fills them by position.
struct Flyer {
  GameObject* go = nullptr;
  ParabolaController* flight = nullptr;
};

Flyer AddFlyer(cd::test::TestWorld& w, GameObject* root, Vector3 at, float speed) {
  Flyer f;
  f.go = w.Create("Flyer", at);
  GameObject* ray = w.Create("Ray");
  ray->SetParent(f.go, false);
  f.flight = f.go->AddComponent<ParabolaController>();
  f.flight->ParabolaRoot = root;
  f.flight->Ray = ray;
  f.flight->Speed = speed;
  return f;
}

TEST(ParabolaController, FliesTheHumpAndLeavesTheSteeredCoordinateAlone) {
  cd::test::TestWorld w;
  Flyer f = AddFlyer(w, AddPath(w, kHump), {0.7f, 5, -3}, 2.0f);
  w.Step();
  EXPECT_FALSE(f.flight->flying()) << "no path before the first jump";
  f.flight->StartJump();
  ExpectNear(f.go->position(), {0, 0, 0});
  EXPECT_TRUE(f.flight->flying());
  f.go->setPosition({0.7f, 0, 0});  // steered across the road

  // Half of 5.39 s is 161.6 frames, rounded to 162, so the flyer is slightly past the middle
  // point. The first check therefore asks the path for the position at the controller's own time,
  // and only the second, against the middle point itself, allows 0.02.
  float half = f.flight->parabolaFly->completeDuration / 2;
  int frames = static_cast<int>(std::round(half / kDt));
  w.Step(frames);
  Vector3 want = f.flight->parabolaFly->GetPositionAtTime(f.flight->animationTime);
  ExpectNear(f.go->position(), {0.7f, want.y, want.z});
  ExpectNear(f.go->position(), {0.7f, 2, 5}, 0.02f);

  w.StepSeconds(half + 0.1f);
  EXPECT_FALSE(f.flight->flying());
  // The largest float marks that no flight is under way. One frame covers about 0.03 in z, so the
  // last position written may fall a little short of z = 10.
  EXPECT_EQ(f.flight->animationTime, std::numeric_limits<float>::max());
  Vector3 landed = f.go->position();
  EXPECT_NEAR(landed.z, 10.0f, 0.1f);
  w.Step(10);
  EXPECT_EQ(f.go->position(), landed) << "nothing moves once the flight is over";
}

TEST(ParabolaController, WithoutAutostartAJumpBuildsThePathAndMovesNothing) {
  cd::test::TestWorld w;
  Flyer f = AddFlyer(w, AddPath(w, kHump), {3, 4, 5}, 2.0f);
  f.flight->Autostart = false;
  w.Step();
  f.flight->StartJump();
  ASSERT_TRUE(f.flight->parabolaFly.has_value());
  EXPECT_EQ(f.flight->parabolaFly->Points.size(), 3u);
  w.Step(30);
  // The first path point is (0, 0, 0), so a flyer still at (3, 4, 5) was neither placed on the
  // path nor carried along it.
  ExpectNear(f.go->position(), {3, 4, 5});
}

TEST(ParabolaController, TheRoadBelowEndsTheFlightAndLogsRunRun) {
  cd::test::TestWorld w;
  // The arc dips through a road top at y = 0 on its way to a landing below it.
  GameObject* road = w.Create("Road", {0, -0.5f, 20});
  road->setTag("Ground");
  road->AddComponent<cd::BoxCollider>()->setSize({4, 1, 10});
  // A parabola with a vertical axis through these points crosses y = 0 at z of about 19.3, over
  // the road, which covers z from 15 to 25. The legs add up to about 26.1, or 3.3 s at speed 8, so
  // four seconds would also end the flight by time; the log entry and the z below 24 tell the two
  // endings apart.
  Flyer f = AddFlyer(w, AddPath(w, {{"1", {0, 2, 0}}, {"2", {0, 4, 8}}, {"3", {0, -4, 24}}}), {}, 8.0f);
  w.Step();
  f.flight->StartJump();
  w.StepSeconds(4.0f);
  EXPECT_FALSE(f.flight->flying());
  EXPECT_EQ(w.CountLog("RUNRUN"), 1);
  EXPECT_NEAR(f.go->position().y, 0.15f, 0.16f) << "stopped just above the road top";
  EXPECT_LT(f.go->position().z, 24.0f);
}

TEST(ParabolaController, AWallAheadEndsTheFlightWithoutTheLandingLog) {
  cd::test::TestWorld w;
  GameObject* wall = w.Create("Wall", {0, 2, 6});
  wall->setTag("Vertical");
  wall->AddComponent<cd::BoxCollider>()->setSize({4, 4, 0.5f});
  Flyer f = AddFlyer(w, AddPath(w, kHump), {}, 4.0f);
  w.Step();
  f.flight->StartJump();
  w.StepSeconds(3.0f);
  EXPECT_FALSE(f.flight->flying());
  EXPECT_EQ(w.CountLog("RUNRUN"), 0);
  EXPECT_LT(f.go->position().z, 5.75f);
  // The near side of the wall is at z = 5.75, so the flyer must stop between 5.15 and 5.75.
  // Without the wall the flight would run out after about 2.7 s near z = 10.
  EXPECT_GT(f.go->position().z, 5.75f - 0.4f - 0.2f);
}

TEST(ParabolaController, ANewJumpMidFlightRestartsFromTheFirstPoint) {
  cd::test::TestWorld w;
  GameObject* root = AddPath(w, kHump);
  Flyer f = AddFlyer(w, root, {}, 2.0f);
  w.Step();
  f.flight->StartJump();
  w.StepSeconds(1.0f);
  root->child(0)->setPosition({0, 1, 2});
  // StartJump reads the points afresh, so the moved first point counts at once, and the flyer is
  // placed on it before the next frame.
  f.flight->StartJump();
  ExpectNear(f.go->position(), {0, 1, 2});
  EXPECT_EQ(f.flight->animationTime, 0.0f);

  // An even count mid-flight is refused and the flight goes on.
  w.Create("4")->SetParent(root, false);
  w.Step();
  float before = f.flight->animationTime;
  // The refusal must come before the running flight is touched: its path stays in use and its time
  // goes on from where it was.
  EXPECT_THROW(f.flight->StartJump(), ParabolaPointsError);
  w.Step();
  EXPECT_TRUE(f.flight->flying());
  EXPECT_GT(f.flight->animationTime, before);
}

TEST(ParabolaController, TheRunnersFaceDecidesWhichCoordinateStaysWithTheSteering) {
  struct Case {
    StateRotation face;
    Vector3 along;   // the direction the arc runs in
    Vector3 across;  // the coordinate left to the steering
  };
  const Case cases[] = {
      {StateRotation::Top, {0, 0, 1}, {1, 0, 0}},
      {StateRotation::Bottom, {0, 0, -1}, {1, 0, 0}},
      {StateRotation::Right, {1, 0, 0}, {0, 0, 1}},
      {StateRotation::Left, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(runner_test::FaceName(c.face));
    runner_test::RunnerWorld w;
    // The ground is switched off so that it cannot end the flight early.
    w.ground->SetActive(false);
    runner_test::Runner r = w.AddRunner("Runner");
    GameObject* root = AddPath(
        w.world,
        {{"1", Vector3(0, 2, 0)}, {"2", c.along * 4 + Vector3(0, 4, 0)}, {"3", c.along * 8 + Vector3(0, 2, 0)}});
    Flyer f{r.go, r.go->AddComponent<ParabolaController>()};
    f.flight->ParabolaRoot = root;
    f.flight->Ray = r.go;
    f.flight->Speed = 4;
    w.Step();
    r.move->stateRotation = c.face;
    f.flight->StartJump();
    r.go->setPosition(r.go->position() + c.across * 0.7f);  // steered across
    // The legs add up to about 8.94, or 2.24 s at speed 4. After 30 frames, half a second, the
    // runner is still on the rising half at a height of about 3.4, which the last check relies on.
    w.Step(30);
    ASSERT_TRUE(f.flight->flying());
    Vector3 q = f.flight->parabolaFly->GetPositionAtTime(f.flight->animationTime);
    Vector3 p = r.go->position();
    // The path has 0 in this coordinate throughout, so a flight that wrote all three coordinates
    // would bring the 0.7 back to 0.
    EXPECT_NEAR(Vector3::Dot(p, c.across), 0.7f, 1e-4f) << "steered coordinate kept";
    EXPECT_NEAR(p.y, q.y, 1e-4f);
    EXPECT_NEAR(Vector3::Dot(p, c.along), Vector3::Dot(q, c.along), 1e-4f);
    EXPECT_GT(p.y, 3.0f) << "well up the arc";
  }
}

}  // namespace
