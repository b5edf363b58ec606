// The game's multicast event: a raise runs the handlers subscribed when it
// began, whatever they do to the event (or to each other) while it runs.

#include "gamestate/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

TEST(Event, ARaiseRunsTheHandlersOfItsStartWhateverTheyChange) {
  Event<int> event;
  std::string ran;
  Event<int>::Token second = 0;
  event.Subscribe([&](int) {
    ran += "a";
    event.Unsubscribe(second);                  // still runs in this raise
    event.Subscribe([&](int) { ran += "n"; });  // first runs in the next one
  });
  second = event.Subscribe([&](int) { ran += "b"; });
  event.Raise(1);
  EXPECT_EQ(ran, "ab");
  ran.clear();
  event.Raise(2);
  EXPECT_EQ(ran, "an");
}

TEST(Event, NestedRaisesKeepTheirOwnHandlersAndValues) {
  Event<int> outer;
  Event<int> inner;
  std::string ran;
  inner.Subscribe([&](int v) { ran += "i" + std::to_string(v); });
  outer.Subscribe([&](int v) {
    ran += "o" + std::to_string(v);
    if (v == 1) outer.Raise(2);  // the same event, one depth down
    inner.Raise(v * 10);
  });
  outer.Subscribe([&](int v) { ran += "p" + std::to_string(v); });
  outer.Raise(1);
  EXPECT_EQ(ran, "o1o2i20p2i10p1");
}

TEST(Event, AHandlerMayDestroyTheEventThatRaisedIt) {
  auto event = std::make_unique<Event<>>();
  int after = 0;
  event->Subscribe([&] { event.reset(); });
  event->Subscribe([&] { ++after; });
  event->Raise();
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(after, 1);
}

TEST(Event, AThrowingHandlerLeavesTheEventUsable) {
  Event<> event;
  int calls = 0;
  event.Subscribe([&] {
    if (++calls == 1) throw std::runtime_error("first");
  });
  EXPECT_THROW(event.Raise(), std::runtime_error);
  event.Raise();
  EXPECT_EQ(calls, 2);
}

}  // namespace
