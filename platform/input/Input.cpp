#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputEvents.h"

namespace cd {
namespace {

// In the order of the Key enum.
constexpr const char* kKeyNames[] = {
    "None", "Space", "Escape", "Enter", "Tab",  "Backspace", "F1",   "F11",  "Left", "Right", "Up",    "Down", "A",
    "B",    "C",     "D",      "E",     "F",    "G",         "H",    "I",    "J",    "K",     "L",     "M",    "N",
    "O",    "P",     "Q",      "R",     "S",    "T",         "U",    "V",    "W",    "X",     "Y",     "Z",    "Num0",
    "Num1", "Num2",  "Num3",   "Num4",  "Num5", "Num6",      "Num7", "Num8", "Num9", "Plus",  "Minus",
};
using Input::detail::ButtonState;
using Input::detail::Finished;
using Input::detail::kKeyCount;
using Input::detail::kMouseButtons;
using Input::detail::TouchSlot;
static_assert(std::size(kKeyNames) == kKeyCount, "kKeyNames must list every Key");

struct NamedButton {
  std::string_view name;
  Key key;
};
constexpr NamedButton kNamedButtons[] = {
    {"Jump", Key::Space},
    {"Submit", Key::Enter},
    {"Cancel", Key::Escape},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts keep negative char values out of tolower, where they are undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool Press(ButtonState& b) {
  if (b.held) return false;  // key repeat and doubled events change nothing
  b.held = true;
  b.down = true;
  return true;
}

void Release(ButtonState& b) {
  if (!b.held) return;
  b.held = false;
  b.up = true;
}

// Gathers the events of a frame and turns them into the state Input.h reads
// (the engine's Input::detail::State).
// Runs late among the services' input polls so that a window that pushes its
// events from its own PollInput has them read in the same frame.
class InputSystem final : public EngineSystem {
 public:
  InputSystem() : state_(EngineLocal<Input::detail::State>()) {
    state_.touches.reserve(10);
    pushed_.reserve(64);
    frameEvents_.reserve(64);
  }

  int order() const override { return 100; }

  static constexpr int kPushedSource = 0;

  void PollInput() override {
    BeginFrame();
    const TimeState& t = Engine::Get().time();
    frameEvents_.clear();
    frameEvents_.insert(frameEvents_.end(), pushed_.begin(), pushed_.end());
    pushed_.clear();
    TakeFrom(kPushedSource, t.frameCount);
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      frameEvents_.clear();
      sources_[i]->Poll(t.frameCount, t.unscaledTime, frameEvents_);
      TakeFrom(static_cast<int>(i) + 1, t.frameCount);
    }
  }

  // --- service ---------------------------------------------------------------
  void AddSource(std::unique_ptr<InputSource> source) {
    if (source) sources_.push_back(std::move(source));
  }
  void ClearSources() { sources_.clear(); }
  void Push(const InputEvent& e) {
    if (!ignorePushed_) pushed_.push_back(e);
  }
  void IgnorePushed(bool ignore) { ignorePushed_ = ignore; }
  const std::function<void(long long, const InputEvent&)>& recorder() const { return recorder_; }
  void SetRecorder(std::function<void(long long, const InputEvent&)> recorder) { recorder_ = std::move(recorder); }

  Key NamedButtonKey(std::string_view name) {
    for (const NamedButton& b : kNamedButtons) {
      // Exact match, unlike KeyFromName, which ignores case: "jump" is unknown here.
      if (b.name == name) return b.key;
    }
    // Said once per name: a typo in a component would otherwise fill the log every frame.
    if (std::find(warnedNames_.begin(), warnedNames_.end(), name) == warnedNames_.end()) {
      warnedNames_.emplace_back(name);
      Log::Warning("input button '" + std::string(name) + "' is not defined (known: Jump, Submit, Cancel)");
    }
    return Key::None;
  }

 private:
  void BeginFrame() {
    for (ButtonState& b : state_.mouse) b.down = b.up = false;
    for (ButtonState& b : state_.keys) b.down = b.up = false;
    state_.previousPointerId = state_.touches.empty() ? -1 : state_.touches[0].touch.fingerId;
    // Touches that ended last frame are gone; the others stand still until moved.
    std::erase_if(state_.touches, [](const TouchSlot& s) { return Finished(s.touch.phase); });
    for (TouchSlot& s : state_.touches) {
      if (s.endPending) {
        s.touch.phase = s.pendingPhase;
        s.endPending = false;
      } else {
        s.touch.phase = TouchPhase::Stationary;
      }
    }
  }

  TouchSlot* ActiveTouch(int finger) {
    for (TouchSlot& s : state_.touches) {
      if (s.touch.fingerId == finger && !Finished(s.touch.phase) && !s.endPending) return &s;
    }
    return nullptr;
  }

  // The mouse is one pointer, and each source (the window, a script, the
  // autopilot) has a mouse of its own: while one holds a button down, the
  // others' mouse events are dropped, so that a window's mouse cannot release
  // or move the autopilot's press. Dropped before the recorder hears them, so
  // that a recording replays what the run applied.
  void TakeFrom(int source, long long frame) {
    for (const InputEvent& e : frameEvents_) {
      const bool mouse = e.kind == InputEventKind::PointerDown || e.kind == InputEventKind::PointerUp ||
                         e.kind == InputEventKind::PointerMove;
      if (mouse && mouseOwner_ >= 0 && mouseOwner_ != source) continue;
      if (recorder_) recorder_(frame, e);
      Apply(e);
      if (!mouse) continue;
      const bool anyHeld =
          std::any_of(state_.mouse.begin(), state_.mouse.end(), [](const ButtonState& b) { return b.held; });
      mouseOwner_ = anyHeld ? source : -1;
    }
  }

  void Apply(const InputEvent& e) {
    switch (e.kind) {
      case InputEventKind::PointerDown:
        state_.mousePosition = e.position;
        if (e.button >= 0 && e.button < kMouseButtons) Press(state_.mouse[static_cast<std::size_t>(e.button)]);
        break;
      case InputEventKind::PointerUp:
        state_.mousePosition = e.position;
        if (e.button >= 0 && e.button < kMouseButtons) Release(state_.mouse[static_cast<std::size_t>(e.button)]);
        break;
      case InputEventKind::PointerMove: state_.mousePosition = e.position; break;
      case InputEventKind::TouchBegin:
        if (TouchSlot* s = ActiveTouch(e.finger)) {
          MoveTouch(*s, e.position);  // a finger already down: its begin is news of where it is
        } else {
          state_.touches.push_back({Touch{e.finger, e.position, TouchPhase::Began}});
        }
        break;
      case InputEventKind::TouchMove:
        if (TouchSlot* s = ActiveTouch(e.finger)) MoveTouch(*s, e.position);
        break;
      case InputEventKind::TouchEnd:
      case InputEventKind::TouchCancel:
        if (TouchSlot* s = ActiveTouch(e.finger)) {
          TouchPhase phase = e.kind == InputEventKind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
          s->touch.position = e.position;
          if (s->touch.phase == TouchPhase::Began) {
            s->endPending = true;
            s->pendingPhase = phase;
          } else {
            s->touch.phase = phase;
          }
        }
        break;
      case InputEventKind::KeyDown:
        if (e.key != Key::None && static_cast<std::size_t>(e.key) < kKeyCount)
          Press(state_.keys[static_cast<std::size_t>(e.key)]);
        break;
      case InputEventKind::KeyUp:
        if (e.key != Key::None && static_cast<std::size_t>(e.key) < kKeyCount)
          Release(state_.keys[static_cast<std::size_t>(e.key)]);
        break;
    }
  }

  static void MoveTouch(TouchSlot& s, Vector2 position) {
    // Began outlasts any movement in its frame, so a new touch is not missed. A move to the same
    // position leaves the phase alone, and a finger that moves away and back within a frame still
    // reads Moved.
    if (s.touch.phase != TouchPhase::Began && !(s.touch.position == position)) s.touch.phase = TouchPhase::Moved;
    s.touch.position = position;
  }

  Input::detail::State& state_;  // outlives the service: the run's pieces go after its services
  std::vector<InputEvent> pushed_;
  std::vector<InputEvent> frameEvents_;
  std::vector<std::unique_ptr<InputSource>> sources_;
  std::function<void(long long, const InputEvent&)> recorder_;
  bool ignorePushed_ = false;
  // The source whose mouse holds a button (kPushedSource or 1 + its index
  // in sources_), -1 while no button is held.
  int mouseOwner_ = -1;
  std::vector<std::string> warnedNames_;
};

InputSystem& system() { return Engine::Get().System<InputSystem>(); }

}  // namespace

Key KeyFromName(std::string_view name) {
  // Starts after None; an empty or unknown name falls through to None as well.
  for (std::size_t i = 1; i < kKeyCount; ++i) {
    if (EqualsIgnoringCase(name, kKeyNames[i])) return static_cast<Key>(i);
  }
  return Key::None;
}

const char* KeyName(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < kKeyCount ? kKeyNames[i] : "None";
}

namespace Input {

bool GetButtonDown(std::string_view name) { return detail::Current().key(system().NamedButtonKey(name)).down; }
bool GetButton(std::string_view name) { return detail::Current().key(system().NamedButtonKey(name)).held; }
Key ButtonKey(std::string_view name) { return system().NamedButtonKey(name); }

}  // namespace Input

namespace InputService {
void AddSource(std::unique_ptr<InputSource> source) { system().AddSource(std::move(source)); }
void ClearSources() { system().ClearSources(); }
void Push(const InputEvent& event) { system().Push(event); }
void SetRecorder(std::function<void(long long frame, const InputEvent&)> recorder) {
  system().SetRecorder(std::move(recorder));
}
std::function<void(long long frame, const InputEvent&)> Recorder() { return system().recorder(); }
void IgnorePushed(bool ignore) { system().IgnorePushed(ignore); }
}  // namespace InputService

}  // namespace cd
