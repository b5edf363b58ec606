// Per-frame input state from raw events: pointer, touches, keys, named
// buttons; input scripts, their errors, and recording a run to replay it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputEvents.h"
#include "platform/input/ScriptedInput.h"
#include "tests/support/TestWorld.h"

namespace {

using cd::InputEvent;
using cd::InputEventKind;
using cd::Key;
using cd::TouchPhase;
using cd::Vector2;
using cd::test::TestWorld;
namespace Input = cd::Input;
namespace InputService = cd::InputService;

// The position goes with presses and releases too, not only with moves: a press at 31,25 while the
// button is already held leaves the mouse at 31,25.
InputEvent Mouse(InputEventKind kind, float x, float y, int button = 0) {
  InputEvent e;
  e.kind = kind;
  e.position = {x, y};
  e.button = button;
  return e;
}
// The finger number is an identity, not an index into the touches. Tests use numbers such as 7 or
// 3 before 1 to keep the two apart.
InputEvent Finger(InputEventKind kind, int finger, float x, float y) {
  InputEvent e;
  e.kind = kind;
  e.finger = finger;
  e.position = {x, y};
  return e;
}
InputEvent KeyEvent(InputEventKind kind, Key key) {
  InputEvent e;
  e.kind = kind;
  e.key = key;
  return e;
}

// Events pushed between frames arrive in the next frame.
void StepWith(TestWorld& world, std::initializer_list<InputEvent> events) {
  // Push only queues the event; the state that Input reads changes in the Step that follows.
  for (const InputEvent& e : events) InputService::Push(e);
  world.Step();
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f gives "0.1" and two different values never look alike in a Snapshot. It writes no
// terminating zero, hence the string is built from the range up to r.ptr.
std::string Num(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  // Reached only by a value that is none of the phases above.
  return "?";
}

// Three fixed places for down, held and up. A press reads "DH-", the frames after it "-H-" and the
// release "--U". A click that starts and ends within one frame reads "D-U", because the button is
// no longer held when the frame looks at it.
std::string Flags(bool down, bool held, bool up) {
  return std::string(down ? "D" : "-") + (held ? "H" : "-") + (up ? "U" : "-");
}

// "finger:phase@x,y" of every touch, in order. Appends rather than operator+
// chains: g++ 12 misreports those with -Wrestrict.
std::string Touches() {
  std::string s;
  for (int i = 0; i < Input::touchCount(); ++i) {
    cd::Touch t = Input::GetTouch(i);
    if (!s.empty()) s.append(" ");
    s.append(std::to_string(t.fingerId)).append(":").append(PhaseName(t.phase));
    s.append("@").append(Num(t.position.x)).append(",").append(Num(t.position.y));
  }
  return s;
}

// Everything a component can read this frame, as one line.
std::string Snapshot() {
  std::string s;
  for (int b = 0; b < 3; ++b) {
    s.append("m").append(std::to_string(b)).append(":");
    s.append(Flags(Input::GetMouseButtonDown(b), Input::GetMouseButton(b), Input::GetMouseButtonUp(b))).append(" ");
  }
  s.append("at ").append(Num(Input::mousePosition().x)).append(",").append(Num(Input::mousePosition().y));
  s.append(" touches ").append(Touches());
  // Walks the key values from 1 up to Key::Minus. A key with a value above Minus would be left out
  // here, and a replay that got it wrong would still compare equal.
  for (int k = 1; k <= static_cast<int>(Key::Minus); ++k) {
    auto key = static_cast<Key>(k);
    // Idle keys are left out to keep the line short. Down and up are asked as well as held, since
    // a key released in this frame is no longer held but must still show.
    if (Input::GetKey(key) || Input::GetKeyDown(key) || Input::GetKeyUp(key)) {
      s.append(" ")
          .append(cd::KeyName(key))
          .append(":")
          .append(Flags(Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)));
    }
  }
  s.append(" pointer:").append(Flags(Input::PointerDown(), Input::PointerHeld(), Input::PointerUp()));
  s.append("@").append(Num(Input::PointerPosition().x)).append(",").append(Num(Input::PointerPosition().y));
  return s;
}

std::string MouseFlags(int b) {
  return Flags(Input::GetMouseButtonDown(b), Input::GetMouseButton(b), Input::GetMouseButtonUp(b));
}
std::string PointerFlags() { return Flags(Input::PointerDown(), Input::PointerHeld(), Input::PointerUp()); }
std::string KeyFlags(Key k) { return Flags(Input::GetKeyDown(k), Input::GetKey(k), Input::GetKeyUp(k)); }

constexpr auto kDown = InputEventKind::PointerDown;
constexpr auto kUp = InputEventKind::PointerUp;
constexpr auto kMove = InputEventKind::PointerMove;

TEST(InputMouse, PressHoldAndReleaseShowInTheirFrames) {
  TestWorld world;
  // All rows run in one world, so each expects the state left by the rows before it; moving or
  // removing a row changes what the later ones should see.
  struct FrameCase {
    std::vector<InputEvent> events;
    std::string button0;
    Vector2 position;
  };
  const std::vector<FrameCase> frames = {
      {{Mouse(kDown, 10, 20)}, "DH-", {10, 20}},
      {{}, "-H-", {10, 20}},
      {{Mouse(kMove, 30, 25)}, "-H-", {30, 25}},
      {{Mouse(kDown, 31, 25)}, "-H-", {31, 25}},  // a second press while held changes nothing
      {{Mouse(kUp, 40, 20)}, "--U", {40, 20}},
      {{}, "---", {40, 20}},
      {{Mouse(kUp, 40, 20)}, "---", {40, 20}},                  // a release without a press
      {{Mouse(kDown, 5, 5), Mouse(kUp, 6, 6)}, "D-U", {6, 6}},  // a click within one frame
      {{}, "---", {6, 6}},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (const InputEvent& e : frames[i].events) InputService::Push(e);
    world.Step();
    EXPECT_EQ(MouseFlags(0), frames[i].button0) << "frame " << i + 1;
    EXPECT_EQ(PointerFlags(), frames[i].button0) << "frame " << i + 1 << ": without touches the pointer is button 0";
    EXPECT_EQ(Input::mousePosition(), frames[i].position) << "frame " << i + 1;
  }
}

TEST(InputMouse, OtherButtonsAreNotThePointer) {
  TestWorld world;
  // Button 1 goes down alone: it shows in its own flags, but neither button 0 nor the pointer
  // reacts.
  StepWith(world, {Mouse(kDown, 1, 1, 1)});
  EXPECT_EQ(MouseFlags(1), "DH-");
  EXPECT_EQ(MouseFlags(0), "---");
  EXPECT_EQ(PointerFlags(), "---");
  // Numbers outside the kept range have to be harmless twice: when the event is applied, and when
  // the same number is asked for below.
  StepWith(world, {Mouse(kDown, 1, 1, 99), Mouse(kDown, 1, 1, -1)});  // buttons the service does not keep
  EXPECT_EQ(MouseFlags(99), "---");
  EXPECT_EQ(MouseFlags(-1), "---");
}

// A source that plays a list of frames of events, as the autopilot does.
class FramesSource : public cd::InputSource {
 public:
  explicit FramesSource(std::vector<std::vector<InputEvent>> frames) : frames_(std::move(frames)) {}
  // Plays one list per call and ignores the frame number and time, so the first list comes in the
  // first frame polled after the source is added. It appends to out and leaves what is already
  // there; past the last list it adds nothing.
  void Poll(long long, double, std::vector<InputEvent>& out) override {
    if (next_ < frames_.size()) out.insert(out.end(), frames_[next_].begin(), frames_[next_].end());
    ++next_;
  }

 private:
  std::vector<std::vector<InputEvent>> frames_;
  std::size_t next_ = 0;
};

// Each source has a mouse of its own: while the autopilot holds its press,
// the window's mouse neither moves nor releases it, and the recorder hears
// only what was applied (so a recording replays the same run).
TEST(InputMouse, WhileOneSourceHoldsTheMouseTheOthersMouseEventsAreDropped) {
  TestWorld world;
  std::vector<std::string> heard;
  // Each event is written with frame 0, so the expected lines depend only on what was applied and
  // in which order. The lambda keeps a reference to heard.
  InputService::SetRecorder([&](long long, const InputEvent& e) { heard.push_back(cd::FormatInputEvent(0, e)); });
  // By frame: press, move, nothing, release, then two quiet frames. The empty third frame is where
  // the window tries to click, so the source's press has to hold without an event of its own to
  // back it up.
  InputService::AddSource(std::make_unique<FramesSource>(std::vector<std::vector<InputEvent>>{
      {Mouse(kDown, 100, 100)}, {Mouse(kMove, 110, 100)}, {}, {Mouse(kUp, 120, 100)}, {}, {}}));
  world.Step();                               // the autopilot presses
  // Both mice move in this frame. The source's move to 110,100 counts and the window's to 500,500
  // is dropped.
  StepWith(world, {Mouse(kMove, 500, 500)});  // the window's mouse moves
  EXPECT_EQ(Input::mousePosition(), Vector2(110, 100));
  StepWith(world, {Mouse(kDown, 500, 500), Mouse(kUp, 500, 500)});  // and clicks
  EXPECT_EQ(PointerFlags(), "-H-") << "the autopilot's press still holds";
  // The fourth frame, in which the source releases at 120,100.
  world.Step();
  EXPECT_EQ(PointerFlags(), "--U");
  EXPECT_EQ(Input::mousePosition(), Vector2(120, 100));
  // Once it let go, the window's mouse is heard again.
  StepWith(world, {Mouse(kDown, 500, 500)});
  EXPECT_EQ(PointerFlags(), "DH-");
  EXPECT_EQ(Input::mousePosition(), Vector2(500, 500));
  // The recorder must go before heard does: heard is declared after world and so is destroyed
  // first, and a later event would be written into a dead vector.
  InputService::SetRecorder(nullptr);
  // The window's move, press and release at 500,500 during the hold are missing; only its press
  // after the source's release is here.
  const std::vector<std::string> expected = {"frame 0 down 100 100", "frame 0 move 110 100", "frame 0 up 120 100",
                                             "frame 0 down 500 500"};
  EXPECT_EQ(heard, expected);
}

constexpr auto kBegin = InputEventKind::TouchBegin;
constexpr auto kTMove = InputEventKind::TouchMove;
constexpr auto kEnd = InputEventKind::TouchEnd;
constexpr auto kCancel = InputEventKind::TouchCancel;

TEST(InputTouch, PhasesFollowTheFinger) {
  TestWorld world;
  struct FrameCase {
    std::vector<InputEvent> events;
    std::string touches;  // "finger:phase@x,y ..." in order
  };
  // Finger 4 begins at 5,5 and ends at 6,6 in one frame. Its Began already reads 6,6, because the
  // position is the latest one while the end of the touch waits for the next frame.
  const std::vector<FrameCase> frames = {
      {{Finger(kBegin, 0, 100, 200)}, "0:Began@100,200"},
      {{}, "0:Stationary@100,200"},
      {{Finger(kTMove, 0, 110, 200)}, "0:Moved@110,200"},
      {{Finger(kTMove, 0, 110, 200)}, "0:Stationary@110,200"},  // no change of place is no move
      {{Finger(kEnd, 0, 120, 200)}, "0:Ended@120,200"},
      {{}, ""},
      {{Finger(kTMove, 0, 1, 1), Finger(kEnd, 0, 1, 1)}, ""},  // a finger that is not down
      // A tap inside one frame still shows Began, then Ended.
      {{Finger(kBegin, 4, 5, 5), Finger(kEnd, 4, 6, 6)}, "4:Began@6,6"},
      {{}, "4:Ended@6,6"},
      {{Finger(kBegin, 2, 7, 7)}, "2:Began@7,7"},
      {{Finger(kCancel, 2, 8, 8)}, "2:Canceled@8,8"},
      {{}, ""},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (const InputEvent& e : frames[i].events) InputService::Push(e);
    world.Step();
    EXPECT_EQ(Touches(), frames[i].touches) << "frame " << i + 1;
  }
  // The last row left no touches, so even index 0 is out of range here.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "out of range reads as a default touch";
  EXPECT_EQ(Input::GetTouch(-1).position, Vector2());
}

TEST(InputTouch, TheFirstTouchIsThePrimaryPointer) {
  TestWorld world;
  StepWith(world, {Mouse(kDown, 900, 900)});  // touches take precedence over the mouse
  // The mouse button has been held since the frame before, yet the pointer reads as newly pressed,
  // because it now follows the finger.
  StepWith(world, {Finger(kBegin, 3, 10, 10)});
  EXPECT_EQ(PointerFlags(), "DH-");
  EXPECT_TRUE(Input::PointerDragStarts());
  EXPECT_EQ(Input::PointerPosition(), Vector2(10, 10));
  // Finger 1 has the lower number but went down later. Finger 3 stays the pointer, so the order of
  // going down decides, not the number.
  StepWith(world, {Finger(kBegin, 1, 50, 50), Finger(kTMove, 3, 12, 10)});
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(PointerFlags(), "-H-") << "a second finger is not a new press";
  EXPECT_FALSE(Input::PointerDragStarts());
  EXPECT_EQ(Input::PointerPosition(), Vector2(12, 10));
  // An ended touch stays in the list for the frame in which it ends. The pointer therefore shows
  // the release first, and finger 1 moves up only after one more Step.
  StepWith(world, {Finger(kEnd, 3, 12, 10)});
  EXPECT_EQ(PointerFlags(), "--U");
  world.Step();
  // The remaining finger is now the first touch.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  // Finger 1 went down frames ago, so taking over is no new press. Code that waits for PointerDown
  // alone would miss the change and measure its drag from the old finger; PointerDragStarts tells
  // it to begin again.
  EXPECT_EQ(PointerFlags(), "-H-");
  EXPECT_TRUE(Input::PointerDragStarts()) << "a drag starts afresh from the finger that took over";
  EXPECT_EQ(Input::PointerPosition(), Vector2(50, 50));
  world.Step();
  EXPECT_FALSE(Input::PointerDragStarts());
  StepWith(world, {Finger(kEnd, 1, 50, 50)});
  // The first frame shows the finger's release, and only this one hands the pointer back to the
  // mouse.
  world.Step();
  EXPECT_EQ(PointerFlags(), "-H-") << "no touches left: the mouse, still held, is the pointer again";
  EXPECT_EQ(Input::PointerPosition(), Vector2(900, 900));
}

// Finger 1 goes down first and is the pointer; whatever finger 2 does leaves
// it where finger 1 is, until finger 1 lifts: then finger 2 takes over with a
// fresh drag start (no jump by the distance between them).
TEST(InputTouch, ASecondFingerNeverMovesThePointer) {
  // One frame: the events pushed before it and what the pointer must read after it. dragStarts is
  // true in the frame of a press and also in the frame in which another finger takes over.
  struct Frame {
    std::vector<InputEvent> events;
    std::string flags;
    Vector2 position;
    bool dragStarts;
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  // Where finger 1 goes down in each case, and where the pointer has to stay for as long as that
  // finger is in charge.
  const Vector2 first{370, 400};
  const std::vector<Case> cases = {
      {"the second swipes while the first rests",
       {{{Finger(kBegin, 1, 370, 400)}, "DH-", first, true},
        {{Finger(kBegin, 2, 345, 440)}, "-H-", first, false},
        {{Finger(kTMove, 2, 220, 440)}, "-H-", first, false},
        {{Finger(kTMove, 2, 95, 440)}, "-H-", first, false},
        {{Finger(kEnd, 2, 95, 440)}, "-H-", first, false},
        {{}, "-H-", first, false}}},
      {"both go down in one frame",
       {{{Finger(kBegin, 1, 370, 400), Finger(kBegin, 2, 345, 440)}, "DH-", first, true},
        {{Finger(kTMove, 2, 95, 440)}, "-H-", first, false},
        {{Finger(kTMove, 1, 370, 400), Finger(kTMove, 2, 60, 440)}, "-H-", first, false}}},
      {"the second taps inside one frame",
       {{{Finger(kBegin, 1, 370, 400)}, "DH-", first, true},
        {{Finger(kBegin, 2, 100, 440), Finger(kEnd, 2, 100, 440)}, "-H-", first, false},
        {{}, "-H-", first, false}}},
      {"the first lifts while the second swipes",
       {{{Finger(kBegin, 1, 370, 400)}, "DH-", first, true},
        {{Finger(kBegin, 2, 345, 440)}, "-H-", first, false},
        {{Finger(kTMove, 2, 220, 440), Finger(kEnd, 1, 370, 400)}, "--U", first, false},
        {{}, "-H-", {220, 440}, true},
        {{Finger(kTMove, 2, 95, 440)}, "-H-", {95, 440}, false}}},
      {"the system cancels the first",
       {{{Finger(kBegin, 1, 370, 400)}, "DH-", first, true},
        {{Finger(kBegin, 2, 345, 440)}, "-H-", first, false},
        {{Finger(kCancel, 1, 370, 400)}, "--U", first, false},
        {{}, "-H-", {345, 440}, true}}},
      {"a finger put down again goes behind the one still down",
       {{{Finger(kBegin, 1, 370, 400)}, "DH-", first, true},
        {{Finger(kBegin, 2, 345, 440)}, "-H-", first, false},
        {{Finger(kEnd, 1, 370, 400)}, "--U", first, false},
        {{Finger(kBegin, 1, 370, 400)}, "-H-", {345, 440}, true},
        {{Finger(kTMove, 1, 300, 400)}, "-H-", {345, 440}, false}}},
  };
  for (const Case& c : cases) {
    // A new world for each case, since some cases end with fingers still down and these would
    // become the pointer of the next one.
    TestWorld world;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& f = c.frames[i];
      for (const InputEvent& e : f.events) InputService::Push(e);
      world.Step();
      SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(i + 1));
      EXPECT_EQ(PointerFlags(), f.flags);
      EXPECT_EQ(Input::PointerPosition(), f.position);
      EXPECT_EQ(Input::PointerDragStarts(), f.dragStarts);
    }
  }
}

constexpr auto kKeyDown = InputEventKind::KeyDown;
constexpr auto kKeyUp = InputEventKind::KeyUp;

TEST(InputKeys, DownHeldUpAndNamedButtons) {
  TestWorld world;
  // A goes down together with Space and is not released, which lets the checks below tell the two
  // keys apart.
  StepWith(world, {KeyEvent(kKeyDown, Key::Space), KeyEvent(kKeyDown, Key::A)});
  EXPECT_EQ(KeyFlags(Key::Space), "DH-");
  EXPECT_EQ(KeyFlags(Key::A), "DH-");
  EXPECT_EQ(KeyFlags(Key::D), "---");
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));

  // The key is already held, so this second down event must not look like a new press; otherwise
  // holding Space would set off Jump again and again.
  StepWith(world, {KeyEvent(kKeyDown, Key::Space)});  // key repeat
  EXPECT_EQ(KeyFlags(Key::Space), "-H-");
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));

  // Key::None is pushed to show that it is ignored: it must not read as down afterwards.
  StepWith(world, {KeyEvent(kKeyUp, Key::Space), KeyEvent(kKeyDown, Key::None)});
  EXPECT_EQ(KeyFlags(Key::Space), "--U");
  // Jump ends with Space although A is still held, so A does not feed that button.
  EXPECT_FALSE(Input::GetButton("Jump"));
  EXPECT_EQ(KeyFlags(Key::A), "-H-");
  EXPECT_EQ(KeyFlags(Key::None), "---");
  world.Step();
  EXPECT_EQ(KeyFlags(Key::Space), "---");

  // An undefined button reads as never pressed and is reported once.
  EXPECT_FALSE(Input::GetButton("Jmup"));
  EXPECT_FALSE(Input::GetButtonDown("Jmup"));
  // Two questions about the same unknown name leave one line in the log. A component may ask every
  // frame, and a line for each would flood it.
  EXPECT_EQ(world.CountLog("input button 'Jmup' is not defined (known: Jump, Submit, Cancel)"), 1);
}

TEST(InputKeys, NamesReadBackToTheirKeys) {
  for (int k = 1; k <= static_cast<int>(Key::Minus); ++k) {
    auto key = static_cast<Key>(k);
    EXPECT_EQ(cd::KeyFromName(cd::KeyName(key)), key) << cd::KeyName(key);
  }
  // Upper and lower case don't matter when a name is read.
  EXPECT_EQ(cd::KeyFromName("space"), Key::Space);
  EXPECT_EQ(cd::KeyFromName("f11"), Key::F11);
  // None is also the answer for a name that is not a key, so a caller can't tell the text "None"
  // from a misspelling by the result.
  EXPECT_EQ(cd::KeyFromName("None"), Key::None);
  EXPECT_EQ(cd::KeyFromName("Spacebar"), Key::None);
  EXPECT_EQ(cd::KeyFromName(""), Key::None);
}

// Turns each parse error into a test failure but does not stop the test. A failed parse returns
// null, so callers must check the pointer before they use it.
std::unique_ptr<cd::ScriptedInput> ParseOk(const std::string& text) {
  std::vector<std::string> errors;
  auto script = cd::ScriptedInput::Parse(text, "play.txt", errors);
  for (const auto& e : errors) ADD_FAILURE() << e;
  return script;
}

TEST(InputScript, EventsComeAtTheirFramesAndSeconds) {
  TestWorld world;
  auto script = ParseOk(
      "# a drag, a jump and a tap\n"
      "\n"
      "frame 2 down 640 360\n"
      "frame 3 move 700.5 360   # trailing comment\n"
      "\tframe 3   down 1 1 2\n"
      "t 0.1 key space down\n"  // 5 frames of 0.02 s
      "frame 6 up 700.5 360\n"
      "frame 6 key Space up\n"
      "frame 6 touch 7 begin 10 20\n"
      "frame 7 touch 7 end 10 20\r\n");
  ASSERT_TRUE(script);
  // Ten lines of text, less the comment and the empty line. The count is read here because the
  // next line gives the script away.
  EXPECT_EQ(script->eventCount(), 8u);
  InputService::AddSource(std::move(script));
  std::vector<std::string> seen;
  for (int f = 1; f <= 8; ++f) {
    // The step length matters for the line stamped in seconds: at 0.02 s it falls in frame 5, and
    // another step would move it. Lines stamped with a frame number stay where they are.
    world.Step(1, 0.02f);
    seen.push_back(PointerFlags() + " m2:" + MouseFlags(2) + " space:" + KeyFlags(Key::Space) +
                   " touches:" + std::to_string(Input::touchCount()) + " at " + Num(Input::PointerPosition().x));
  }
  // In frame 3 the mouse moves to 700.5 and then button 2 goes down at 1,1. Both belong to one
  // mouse, so the pointer reads x 1. Button 2 is not released in the script and stays held to the
  // end.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "--- m2:--- space:--- touches:0 at 0", "DH- m2:--- space:--- touches:0 at 640",
                      "-H- m2:DH- space:--- touches:0 at 1", "-H- m2:-H- space:--- touches:0 at 1",
                      "-H- m2:-H- space:DH- touches:0 at 1",
                      "DH- m2:-H- space:--U touches:1 at 10",  // touch 7 began: it is the pointer now
                      "--U m2:-H- space:--- touches:1 at 10",
                      "--- m2:-H- space:--- touches:0 at 700.5",  // the mouse again, released in frame 6
                  }));
}

// A script with one mistake and the whole message expected for it. Columns count from 1: in "frame
// 3 jump 1 2" the word jump starts at column 9.
struct BadScript {
  const char* name;
  const char* text;
  const char* message;
};

class InputScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NameTheFileLineAndColumn) {
  std::vector<std::string> errors;
  auto script = cd::ScriptedInput::Parse(GetParam().text, "play.txt", errors);
  EXPECT_EQ(script, nullptr);
  // The whole list is compared, so a mistake must give exactly one message and no follow-up
  // errors. Where something is missing, the column is the one just past the text: "frame 2" has 7
  // characters and is reported at 8.
  EXPECT_EQ(errors, std::vector<std::string>{GetParam().message});
}

// The name of each row becomes part of the test's name, so it must be unique and use only letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptErrors,
    ::testing::Values(
        BadScript{"UnknownVerb", "frame 3 jump 1 2",
                  "play.txt:1:9: unknown verb 'jump' (down, up, move, touch or key)"},
        BadScript{"UnknownStamp", "# first\ntime 1 down 1 2",
                  "play.txt:2:1: expected 'frame N' or 't SECONDS' at the start of the line, found 'time'"},
        BadScript{"BadFrame", "frame x down 1 2", "play.txt:1:7: bad number 'x' for the frame number"},
        BadScript{"FrameZero", "frame 0 down 1 2", "play.txt:1:7: frame numbers start at 1, found 0"},
        BadScript{"FramesBackwards", "frame 5 down 1 2\n\nframe 4 up 1 2",
                  "play.txt:3:7: frames go backwards: frame 4 comes after frame 5 of line 1"},
        BadScript{"TimesBackwards", "t 2 down 1 2\nt 1.5 up 1 2",
                  "play.txt:2:3: times go backwards: t 1.5 comes after t 2 of line 1"},
        BadScript{"NegativeTime", "t -1 down 1 2", "play.txt:1:3: times start at 0"},
        BadScript{"NoEvent", "frame 2", "play.txt:1:8: missing event (down, up, move, touch or key)"},
        BadScript{"MissingY", "frame 1 down 1", "play.txt:1:15: missing y position"},
        BadScript{"BadX", "frame 1 down 1,5 2", "play.txt:1:14: bad number '1,5' for the x position"},
        BadScript{"NotFinite", "frame 1 move nan 2", "play.txt:1:14: bad number 'nan' for the x position"},
        BadScript{"OutOfRange", "frame 1 move 1 1e999", "play.txt:1:16: bad number '1e999' for the y position"},
        BadScript{"BadButton", "frame 1 down 1 2 9", "play.txt:1:18: mouse button 9 is outside 0 to 7"},
        BadScript{"TrailingText", "frame 1 move 1 2 3", "play.txt:1:18: unexpected '3' at the end of the line"},
        BadScript{"UnknownKey", "frame 1 key Spcae down", "play.txt:1:13: unknown key 'Spcae'"},
        BadScript{"KeyDirection", "frame 1 key Space press", "play.txt:1:19: expected 'down' or 'up', found 'press'"},
        BadScript{"TouchPhase", "frame 1 touch 0 tap 1 2",
                  "play.txt:1:17: unknown touch phase 'tap' (begin, move, end or cancel)"},
        BadScript{"BadFinger", "frame 1 touch a begin 1 2", "play.txt:1:15: bad number 'a' for the finger number"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(InputScript, EveryBadLineIsReportedAndAMissingFileIsAnError) {
  std::vector<std::string> errors;
  EXPECT_EQ(
      cd::ScriptedInput::Parse("frame 1 down 1 2\nframe 2 hop\nframe 3 up 1 2\nframe 1 up 1 2\n", "p.txt", errors),
      nullptr);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "p.txt:2:9: unknown verb 'hop' (down, up, move, touch or key)",
                        "p.txt:4:7: frames go backwards: frame 1 comes after frame 3 of line 3",
                    }));
  errors.clear();
  // With no text to point at, the message has the path but no line or column.
  EXPECT_EQ(cd::ScriptedInput::Load("/nonexistent/input.txt", errors), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "/nonexistent/input.txt: cannot read the input script: no such file");
}

// A run with scripted and pushed input is recorded; replaying the recording
// alone gives the same state in every frame.
TEST(InputRecording, ReplayReproducesTheRun) {
  // The process id keeps test programs that run at the same time from writing to one file.
  const std::string path = ::testing::TempDir() + "citydash-recording-" + std::to_string(::getpid()) + ".txt";
  std::vector<std::string> original;
  {
    // The block ends this world before the replay builds its own, so no held button, finger or
    // source carries over.
    TestWorld world;
    auto script = ParseOk(
        "frame 2 down 100 100\n"
        "frame 9 up 140.25 100\n"
        "frame 11 touch 0 begin 0.1 0.2\n"
        "frame 11 touch 1 begin 5 5\n"
        "frame 12 touch 0 move 0.30000001 0.2\n"
        "frame 14 touch 0 end 0.30000001 0.2\n"
        "frame 15 touch 1 cancel 5 5\n"
        "frame 16 down 3 3 2\n"
        "frame 17 up 3 3 2\n");
    InputService::AddSource(std::move(script));
    std::string error;
    ASSERT_TRUE(cd::RecordToFile(path, &error)) << error;
    for (int f = 1; f <= 20; ++f) {
      // The script holds button 0 from frame 2 to frame 9, so these moves from another source are
      // dropped and the recorder doesn't hear them. Were they recorded, the replay would apply
      // them as its own and its positions would differ.
      if (f >= 3 && f <= 8) InputService::Push(Mouse(kMove, 100 + f * 6.6f, 100 + 1.0f / static_cast<float>(f)));
      // Keys are not held back by the script's press. This one is applied in frame 4 and has to
      // reach the recording.
      if (f == 4) InputService::Push(KeyEvent(kKeyDown, Key::Space));
      if (f == 6) InputService::Push(KeyEvent(kKeyUp, Key::Space));
      if (f == 7) InputService::Push(KeyEvent(kKeyDown, Key::None));  // ignored, and recorded as a comment
      world.Step();
      original.push_back(Snapshot());
    }
    // The recording has to be finished before the second half loads the file.
    cd::StopRecording();
  }

  std::vector<std::string> replayed;
  {
    TestWorld world;
    std::vector<std::string> errors;
    auto recording = cd::ScriptedInput::Load(path, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    ASSERT_TRUE(recording);
    // Nothing is pushed in this half: whatever the snapshots show comes from the file.
    InputService::AddSource(std::move(recording));
    for (int f = 1; f <= 20; ++f) {
      world.Step();
      replayed.push_back(Snapshot());
    }
  }
  // Removed ahead of the comparisons, so a mismatch leaves no file behind.
  std::remove(path.c_str());
  // Has to stop the test on a difference, because the loop below uses the indexes of original for
  // both lists.
  ASSERT_EQ(replayed.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i) EXPECT_EQ(replayed[i], original[i]) << "frame " << i + 1;
  // Two runs in which nothing happened would compare equal as well. Index 3 is frame 4, where
  // Space was pushed, so this proves that there was something to replay.
  EXPECT_NE(original[3].find("Space:DH-"), std::string::npos) << "the run did see the pushed key: " << original[3];
}

TEST(InputRecording, LinesReadBackAsTheSameEvent) {
  // Button 0 is left out of the line and any other is written at its end. Floats take the shortest
  // text that gives the same value back, such as 0.33333334 for a third. An ignored key becomes a
  // comment line, which a replay skips.
  const std::vector<std::pair<InputEvent, std::string>> cases = {
      {Mouse(kDown, 640, 360), "frame 12 down 640 360"},
      {Mouse(kUp, 0.1f, -2.5f, 1), "frame 12 up 0.1 -2.5 1"},
      {Mouse(kMove, 1.0f / 3.0f, 1e-7f), "frame 12 move 0.33333334 1e-07"},
      {Finger(kBegin, 2, 1, 2), "frame 12 touch 2 begin 1 2"},
      {Finger(kCancel, 0, 1, 2), "frame 12 touch 0 cancel 1 2"},
      {KeyEvent(kKeyUp, Key::F11), "frame 12 key F11 up"},
      {KeyEvent(kKeyDown, Key::None), "# ignored: frame 12 key None down"},
  };
  for (const auto& [event, line] : cases) EXPECT_EQ(cd::FormatInputEvent(12, event), line);
}

}  // namespace
