#pragma once
// Raw input events as the sources deliver them (window, input script,
// autopilot). The input service turns the events of a frame into the state
// that Input.h reads.

#include <functional>
#include <memory>
#include <vector>

#include "platform/input/Input.h"

namespace cd {

enum class InputEventKind {
  PointerDown,  // mouse button `button` pressed at position
  PointerUp,
  PointerMove,
  TouchBegin,  // finger `finger` at position
  TouchMove,
  TouchEnd,
  TouchCancel,
  KeyDown,
  KeyUp,
};

struct InputEvent {
  InputEventKind kind = InputEventKind::PointerMove;
  Vector2 position;  // pixels, origin bottom-left
  int button = 0;
  int finger = 0;
  Key key = Key::None;
};

/// Something that produces input each frame. Poll is called once per frame,
/// before anything else runs, and appends the events of that frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(long long frame, double unscaledTime, std::vector<InputEvent>& out) = 0;
};

namespace InputService {
/// Adds a source (the service keeps it). Several sources may be active at once.
void AddSource(std::unique_ptr<InputSource> source);
void ClearSources();
/// Delivers an event in the current or next frame (window callbacks, tests).
void Push(const InputEvent& event);
/// Every event of each frame goes here too (the recorder).
void SetRecorder(std::function<void(long long frame, const InputEvent&)> recorder);
/// The recorder set now (empty for none), so that a second one can hand the
/// events on to it.
std::function<void(long long frame, const InputEvent&)> Recorder();
/// While set, pushed events (the window's) are dropped: a replay runs on its
/// recorded input alone, whatever the mouse over its window does.
void IgnorePushed(bool ignore);
}  // namespace InputService

}  // namespace cd
