// Engine services: one per class and engine, found again by class, and gone
// from the lookup before they are destroyed, newest first.

#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

class Older;
class Newer;

// Each notes, as it goes, which of the two services the engine still gives.
template <class Self>
class Noting : public EngineSystem {
 public:
  ~Noting() override {
    Engine& e = Engine::Get();
    Seen().push_back(std::string(Self::kName) + " sees older " + (e.FindSystem<Older>() ? "yes" : "no") + ", newer " +
                     (e.FindSystem<Newer>() ? "yes" : "no"));
  }
};
class Older : public Noting<Older> {
 public:
  static constexpr const char* kName = "older";
};
class Newer : public Noting<Newer> {
 public:
  static constexpr const char* kName = "newer";
};

TEST(EngineServices, AreFoundByClassAndLeaveTheLookupNewestFirst) {
  Seen().clear();
  {
    TestWorld world;
    Engine& e = world.engine();
    EXPECT_EQ(e.FindSystem<Older>(), nullptr);
    Older& older = e.System<Older>();
    Newer& newer = e.System<Newer>();
    EXPECT_EQ(&e.System<Older>(), &older);
    EXPECT_EQ(e.FindSystem<Newer>(), &newer);
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"newer sees older yes, newer no", "older sees older no, newer no"}));
  // A later engine starts without them.
  TestWorld world;
  EXPECT_EQ(world.engine().FindSystem<Older>(), nullptr);
}

}  // namespace
}  // namespace cd::test
