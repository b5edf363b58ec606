// Log delivery: every subscriber hears a message as it was written, also when
// a handler logs again or changes the subscriptions while it is being told;
// debug lines go everywhere but standard error, unless asked for there.

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace cd::test {
namespace {

// Fixture for tests of the static Log calls. The handlers capture locals of a test body by
// reference, so a subscription that outlived its test would write to dead variables.
class LogTest : public ::testing::Test {
 protected:
  // A token may already have been unsubscribed by its own handler, as in the last test, so
  // Unsubscribe gets it a second time here.
  void TearDown() override {
    for (int token : tokens) Log::Unsubscribe(token);
  }
  int Listen(Log::Handler handler) {
    tokens.push_back(Log::Subscribe(std::move(handler)));
    return tokens.back();
  }

  TestWorld world;
  std::vector<int> tokens;
};

TEST_F(LogTest, DebugLinesReachEveryoneButStandardErrorUnlessAsked) {
  std::vector<std::string> heard;
  Listen([&](const std::string& m, const std::string&, LogType type) {
    // The filter drops the warnings, so what remains also shows that Debug delivers its lines with
    // the type Log.
    if (type == LogType::Log) heard.push_back(m);
  });
  Log::SetEchoToStderr(true);
  for (bool asked : {false, true}) {
    Log::SetEchoDebug(asked);
    ::testing::internal::CaptureStderr();
    Log::Debug("RUNRUN");
    Log::Warning("the rope has no animator");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    // Each pass captures standard error afresh: "RUNRUN" must be missing in the first pass and
    // present in the second.
    EXPECT_EQ(echoed.find("RUNRUN") != std::string::npos, asked) << echoed;
    EXPECT_NE(echoed.find("the rope has no animator"), std::string::npos) << "warnings always";
  }
  Log::SetEchoDebug(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"RUNRUN", "RUNRUN"})) << "subscribers hear it either way";
}

TEST_F(LogTest, AHandlerThatLogsDoesNotChangeTheMessageOthersHear) {
  std::vector<std::string> first, second;
  Listen([&](const std::string& message, const std::string&, LogType) {
    first.push_back(message);
    // A long line, so that it cannot share the short one's storage by chance.
    if (message == "outer") Log::Info("inner, written from inside the delivery of the outer line");
  });
  Listen([&](const std::string& message, const std::string& stack, LogType type) {
    second.push_back(message + "|" + stack + "|" + LogTypeName(type));
  });
  Log::Write(LogType::Warning, "outer", "where");
  Log::Info("after");
  EXPECT_EQ(first,
            (std::vector<std::string>{"outer", "inner, written from inside the delivery of the outer line", "after"}));
  // The nested Info is delivered in full before the outer message reaches the second handler, so
  // "inner" comes first here although "outer" was written first.
  EXPECT_EQ(second, (std::vector<std::string>{"inner, written from inside the delivery of the outer line||log",
                                              "outer|where|warning", "after||log"}));
}

TEST_F(LogTest, SubscriptionsChangedDuringADeliveryTakeEffectWithTheNextMessage) {
  std::vector<std::string> heard;
  int self = 0;
  // The handler captures self by reference and reads it when a message arrives, by which time
  // Listen has returned and the token is stored.
  self = Listen([&](const std::string& message, const std::string&, LogType) {
    heard.push_back("once:" + message);
    Log::Unsubscribe(self);
    Listen([&](const std::string& m, const std::string&, LogType) { heard.push_back("added:" + m); });
  });
  Listen([&](const std::string& message, const std::string&, LogType) { heard.push_back("always:" + message); });
  Log::Info("a");
  Log::Info("b");
  // The new handler misses "a", which was already being delivered when it subscribed. For "b" the
  // first handler is gone and the new one comes after the older "always".
  EXPECT_EQ(heard, (std::vector<std::string>{"once:a", "always:a", "always:b", "added:b"}));
}

}  // namespace
}  // namespace cd::test
