#pragma once
// A multicast event: handlers run in the order they subscribed; raising an
// event without subscribers does nothing. Handlers are removed by the token
// that Subscribe returned (the C++ stand-in for removing a method delegate).

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class Event {
 public:
  using Token = int;

  Token Subscribe(std::function<void(Args...)> handler) {
    Token token = next_++;
    handlers_.push_back({token, std::move(handler)});
    return token;
  }

  void Unsubscribe(Token token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
  }

  bool hasSubscribers() const { return !handlers_.empty(); }

  void Raise(Args... args) {
    // A copy: handlers may subscribe or unsubscribe while the event runs.
    auto handlers = handlers_;
    for (auto& h : handlers) h.second(args...);
  }

 private:
  std::vector<std::pair<Token, std::function<void(Args...)>>> handlers_;
  Token next_ = 1;
};
