#pragma once
// A public event of the ads module. Handlers are called on the main thread,
// in the order they subscribed; raising an event without handlers does
// nothing. Subscribe and Unsubscribe are safe from any thread: each change
// puts a new handler list in place in one step, and a Raise already running
// finishes with the list it started with. An exception from a handler ends
// the Raise and reaches the caller.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Modules::Advertising {

template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = int;

  Token Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*handlers_);
    Token token = next_++;
    next->emplace_back(token, std::move(handler));
    handlers_ = std::move(next);
    return token;
  }

  void Unsubscribe(Token token) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*handlers_);
    std::erase_if(*next, [token](const auto& h) { return h.first == token; });
    handlers_ = std::move(next);
  }

  bool hasSubscribers() const { return !Snapshot()->empty(); }

  void Raise(Args... args) const {
    std::shared_ptr<const List> handlers = Snapshot();
    for (const auto& h : *handlers) h.second(args...);
  }

 private:
  using List = std::vector<std::pair<Token, Handler>>;

  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard lock(mutex_);
    return handlers_;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> handlers_ = std::make_shared<List>();
  Token next_ = 1;
};

}  // namespace Modules::Advertising
