#pragma once
// A multicast event: handlers run in the order they subscribed; raising an
// event without subscribers does nothing. Handlers are removed by the token
// that Subscribe returned (the C++ stand-in for removing a method delegate).

#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <class... Args>
class Event {
 public:
  using Token = int;

  Token Subscribe(std::function<void(Args...)> handler) {
    Token token = next_++;
    handlers_.push_back({token, std::move(handler)});
    // Subscribing happens at start-up: the outermost raise's copy gets its
    // room now. Not while a raise runs: it may be walking that very copy.
    Copies& copies = RaiseCopies();
    if (copies.depth == 0) {
      if (copies.lists.empty()) copies.lists.push_back(std::make_unique<List>());
      copies.lists[0]->reserve(handlers_.size());
    }
    return token;
  }

  void Unsubscribe(Token token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
  }

  bool hasSubscribers() const { return !handlers_.empty(); }

  void Raise(Args... args) {
    // A copy: handlers may subscribe or unsubscribe while the event runs, or
    // destroy it. The copies are kept per nesting depth, outside the event,
    // and reused, so a raise allocates nothing once they have room.
    Copies& copies = RaiseCopies();
    if (copies.depth == copies.lists.size()) copies.lists.push_back(std::make_unique<List>());
    List& handlers = *copies.lists[copies.depth];
    handlers.assign(handlers_.begin(), handlers_.end());
    ++copies.depth;
    struct Leave {
      Copies& c;
      ~Leave() { c.lists[--c.depth]->clear(); }
    } leave{copies};
    for (auto& h : handlers) h.second(args...);
  }

 private:
  using List = std::vector<std::pair<Token, std::function<void(Args...)>>>;
  struct Copies {
    std::vector<std::unique_ptr<List>> lists;  // one per nesting depth
    std::size_t depth = 0;
  };
  static Copies& RaiseCopies() {
    static thread_local Copies copies;
    return copies;
  }

  List handlers_;
  Token next_ = 1;
};
