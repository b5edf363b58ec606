/*
 * Keeps draw callbacks sorted by order and runs them in one pass. Add and Remove edit the list
 * directly between passes; during a pass they queue instead, since a callback may call them while
 * DrawAll is walking entries. DrawAll applies the queues after the walk.
 */
#include "platform/render/Overlay.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/core/EngineLocal.h"
#include "platform/core/Log.h"

namespace cd::Overlay {
namespace {

struct Entry {
  int token;
  int order;
  Draw draw;
};

struct State {
  std::vector<Entry> entries;  // sorted by order, then by token
  std::vector<Entry> added;    // while drawing
  std::vector<int> removed;    // while drawing
  bool drawing = false;
  int nextToken = 1;
  ImFont* font = nullptr;
};

State& state() { return EngineLocal<State>(); }

void Insert(Entry e) {
  auto& v = state().entries;
  // Lands past entries of equal order, so ties keep token order: with orders 0, 0, 5, a new 0 goes
  // in at index 2.
  auto at = std::upper_bound(v.begin(), v.end(), e.order, [](int order, const Entry& x) { return order < x.order; });
  v.insert(at, std::move(e));
}

void Erase(int token) {
  auto& v = state().entries;
  v.erase(std::remove_if(v.begin(), v.end(), [token](const Entry& e) { return e.token == token; }), v.end());
}

}  // namespace

int Add(Draw draw, int order) {
  State& s = state();
  Entry e{s.nextToken++, order, std::move(draw)};
  int token = e.token;
  if (s.drawing) {
    s.added.push_back(std::move(e));
  } else {
    Insert(std::move(e));
  }
  return token;
}

void Remove(int token) {
  State& s = state();
  if (s.drawing) {
    s.removed.push_back(token);
    // A token added during this same pass is still only queued, so it must leave the queue too.
    auto& a = s.added;
    a.erase(std::remove_if(a.begin(), a.end(), [token](const Entry& e) { return e.token == token; }), a.end());
  } else {
    Erase(token);
  }
}

ImFont* HudFont() { return state().font; }

void SetHudFont(ImFont* font) { state().font = font; }

// Includes queued additions; an entry removed during a pass still counts until the pass ends.
int Count() { return static_cast<int>(state().entries.size() + state().added.size()); }

void DrawAll(ImDrawList* list) {
  State& s = state();
  if (s.drawing) return;  // an overlay asked to draw all overlays: ignore the loop
  s.drawing = true;
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    const Entry& e = s.entries[i];
    // An overlay removed earlier in this pass is skipped at once, though its entry stays until the
    // walk ends.
    if (std::find(s.removed.begin(), s.removed.end(), e.token) != s.removed.end()) continue;
    if (!e.draw) continue;
    try {
      e.draw(list);
    } catch (const std::bad_alloc&) {
      // Left set, the flag would make every later DrawAll return immediately.
      s.drawing = false;
      throw;  // out of memory ends the run, not one overlay
    } catch (const std::exception& ex) {
      Log::Exception(ex.what(), "Overlay.Draw");
    } catch (...) {
      Log::Exception("unknown error", "Overlay.Draw");
    }
  }
  s.drawing = false;
  for (int token : s.removed) Erase(token);
  s.removed.clear();
  for (Entry& e : s.added) Insert(std::move(e));
  s.added.clear();
}

}  // namespace cd::Overlay
