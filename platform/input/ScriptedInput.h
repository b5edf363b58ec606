#pragma once
// Input scripts: input events stamped with the frame (or the second) they
// happen in, one a line, in the text format of docs/input-script.md:
//
//   frame 12 down 640 360      # mouse button 0 pressed at (640, 360)
//   frame 20 move 700 360
//   frame 30 up 700 360
//   t 1.25 key Space down
//   frame 50 touch 0 begin 100 200
//
// ScriptedInput plays a script back as an input source; the recorder writes
// what a run received in the same format, so that playing a recording back
// gives the run the same input, frame by frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputEvents.h"

namespace cd {

class ScriptedInput final : public InputSource {
 public:
  /// Reads and parses a script. On any error returns nullptr and appends one
  /// "FILE:LINE:COLUMN: reason" message per error to `errors` (every error of
  /// the file, not only the first).
  static std::unique_ptr<ScriptedInput> Load(const std::string& path, std::vector<std::string>& errors);
  /// The same for text already in memory; fileName is used in the messages.
  static std::unique_ptr<ScriptedInput> Parse(std::string_view text, const std::string& fileName,
                                              std::vector<std::string>& errors);

  /// Delivers, in file order, every event whose frame or second has come;
  /// an event never comes before the lines above it.
  void Poll(long long frame, double unscaledTime, std::vector<InputEvent>& out) override;

  std::size_t eventCount() const { return events_.size(); }
  /// Every event has been delivered.
  bool finished() const { return next_ >= events_.size(); }

  struct Timed {
    bool bySeconds = false;
    long long frame = 0;  // bySeconds false: from this frame (frames count from 1)
    double seconds = 0;   // bySeconds true: from this much unscaled time
    InputEvent event;
  };

 private:
  explicit ScriptedInput(std::vector<Timed> events) : events_(std::move(events)) {}

  std::vector<Timed> events_;
  std::size_t next_ = 0;
};

/// One script line (without the newline) for an event of a frame.
std::string FormatInputEvent(long long frame, const InputEvent& event);

/// Records every event the input service receives from now on into path,
/// in the script format, replacing any recorder set before. Lines are written
/// as they come, so a run that crashes keeps what it received. Returns false
/// with a reason when the file cannot be created.
bool RecordToFile(const std::string& path, std::string* error);
/// Stops recording and closes the file (also done when the engine goes).
void StopRecording();

}  // namespace cd
