/*
 * Turns text lines into timed input events and plays them back, and writes live events as lines of
 * the same form. Parse cuts the text into lines, reads a time stamp from each and leaves the rest
 * to ParseEvent; Poll then hands out the events in file order as they fall due. In the other
 * direction RecordToFile installs a recorder that formats each event it hears with FormatInto. The
 * reading and writing halves share one grammar, so a change to a word or an optional argument in
 * one has to be made in the other.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

#include "platform/core/DataFile.h"
#include "platform/core/Log.h"
#include "platform/core/Quoted.h"

namespace cd {
namespace {

// Summed float frame times fall a little short (five frames of 0.02 s make
// 0.0999999977 s): an event at "t 0.1" still comes in the fifth frame.
constexpr double kTimeSlack = 1e-6;

constexpr int kMouseButtons = 8;  // as many as the input service keeps

// The text is a view into the line being parsed, so a token must not outlive the script text.
struct Token {
  std::string_view text;
  int column;  // 1-based
};

// A '#' starts a comment wherever it stands, as there is no quoting. "frame 12 down 3 4 # x" gives
// five tokens, at columns 1, 7, 10, 15 and 17.
std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  // The carriage return counts as blank so that lines ending in CR LF parse too.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) tokens.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
  }
  return tokens;
}

// One line's parse. The first error ends the line; the file goes on so that
// every bad line is reported in one run.
class LineParser {
 public:
  // The end column is taken from the whole line, comment included, so a "missing" error points
  // just past its last character.
  LineParser(const std::string& file, int line, std::string_view text)
      : file_(file), line_(line), endColumn_(static_cast<int>(text.size()) + 1), tokens_(Tokenize(text)) {}

  bool empty() const { return tokens_.empty(); }
  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }

  // The next token, or an error naming what was expected.
  const Token* Next(const char* what) {
    // After an error no more tokens are given out, so callers can go on asking without a second
    // message.
    if (failed()) return nullptr;
    if (pos_ >= tokens_.size()) {
      Fail(endColumn_, std::string("missing ") + what);
      return nullptr;
    }
    // The pointer stays good for the parser's life, because tokens_ is not changed after
    // construction.
    return &tokens_[pos_++];
  }

  template <class T>
  std::optional<T> Integer(const char* what) {
    const Token* t = Next(what);
    if (!t) return std::nullopt;
    T value{};
    auto r = std::from_chars(t->text.data(), t->text.data() + t->text.size(), value);
    // The whole token has to be used up: "12x" stops at the x and is refused. A number too large
    // for T comes back as an error code and is refused too.
    if (r.ec != std::errc() || r.ptr != t->text.data() + t->text.size()) {
      BadNumber(*t, what);
      return std::nullopt;
    }
    return value;
  }

  template <class T>
  std::optional<T> Real(const char* what) {
    const Token* t = Next(what);
    if (!t) return std::nullopt;
    T value{};
    auto r = std::from_chars(t->text.data(), t->text.data() + t->text.size(), value);
    // from_chars also reads "inf" and "nan", which would pass the first two tests; isfinite keeps
    // them out of positions and times.
    if (r.ec != std::errc() || r.ptr != t->text.data() + t->text.size() || !std::isfinite(value)) {
      BadNumber(*t, what);
      return std::nullopt;
    }
    return value;
  }

  std::optional<Vector2> Position() {
    // y is asked for even when x failed; Next then returns null and the error for x stands.
    auto x = Real<float>("x position");
    auto y = Real<float>("y position");
    if (!x || !y) return std::nullopt;
    return Vector2(*x, *y);
  }

  bool AtEnd() {
    if (failed()) return false;
    if (pos_ < tokens_.size()) {
      Fail(tokens_[pos_].column, "unexpected '" + std::string(tokens_[pos_].text) + "' at the end of the line");
      return false;
    }
    return true;
  }

  // Keeps the first error, in the form file:line:column: reason. Since that text is never empty, a
  // non-empty error_ serves as the failed flag.
  void Fail(int column, const std::string& reason) {
    if (failed()) return;
    error_ = file_ + ":" + std::to_string(line_) + ":" + std::to_string(column) + ": " + reason;
  }

  // Whether more tokens follow (optional arguments).
  bool More() const { return pos_ < tokens_.size(); }
  // Ask for this before taking the token: a value that parses but is out of range is reported at
  // the column where it began.
  int NextColumn() const { return pos_ < tokens_.size() ? tokens_[pos_].column : endColumn_; }

 private:
  void BadNumber(const Token& t, const char* what) {
    Fail(t.column, "bad number '" + std::string(t.text) + "' for the " + what);
  }

  // A reference, so the file name must outlive the parser.
  const std::string& file_;
  int line_;
  int endColumn_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  std::string error_;
};

// Reads what follows the time stamp. Each way out without an event leaves an error in p, and Parse
// relies on that when it dereferences the result.
std::optional<InputEvent> ParseEvent(LineParser& p) {
  const Token* verb = p.Next("event (down, up, move, touch or key)");
  if (!verb) return std::nullopt;
  InputEvent e;
  if (verb->text == "down" || verb->text == "up" || verb->text == "move") {
    e.kind = verb->text == "down" ? InputEventKind::PointerDown
             : verb->text == "up" ? InputEventKind::PointerUp
                                  : InputEventKind::PointerMove;
    auto pos = p.Position();
    if (!pos) return std::nullopt;
    e.position = *pos;
    // The button may be left out and is then 0. A move takes none, so a third number after it is
    // reported by AtEnd.
    if (e.kind != InputEventKind::PointerMove && p.More()) {
      const int column = p.NextColumn();
      auto button = p.Integer<int>("mouse button");
      if (!button) return std::nullopt;
      if (*button < 0 || *button >= kMouseButtons) {
        p.Fail(column,
               "mouse button " + std::to_string(*button) + " is outside 0 to " + std::to_string(kMouseButtons - 1));
        return std::nullopt;
      }
      e.button = *button;
    }
  } else if (verb->text == "touch") {
    auto finger = p.Integer<int>("finger number");
    if (!finger) return std::nullopt;
    e.finger = *finger;
    const Token* phase = p.Next("touch phase (begin, move, end or cancel)");
    if (!phase) return std::nullopt;
    if (phase->text == "begin") e.kind = InputEventKind::TouchBegin;
    else if (phase->text == "move") e.kind = InputEventKind::TouchMove;
    else if (phase->text == "end") e.kind = InputEventKind::TouchEnd;
    else if (phase->text == "cancel") e.kind = InputEventKind::TouchCancel;
    else {
      p.Fail(phase->column, "unknown touch phase '" + std::string(phase->text) + "' (begin, move, end or cancel)");
      return std::nullopt;
    }
    auto pos = p.Position();
    if (!pos) return std::nullopt;
    e.position = *pos;
  } else if (verb->text == "key") {
    const Token* name = p.Next("key name");
    if (!name) return std::nullopt;
    e.key = KeyFromName(name->text);
    // Letter case does not matter in key names. The word "none" is refused like an unknown one,
    // because KeyFromName does not match it.
    if (e.key == Key::None) {
      p.Fail(name->column, "unknown key '" + std::string(name->text) + "'");
      return std::nullopt;
    }
    const Token* dir = p.Next("'down' or 'up' after the key name");
    if (!dir) return std::nullopt;
    if (dir->text == "down") e.kind = InputEventKind::KeyDown;
    else if (dir->text == "up") e.kind = InputEventKind::KeyUp;
    else {
      p.Fail(dir->column, "expected 'down' or 'up', found '" + std::string(dir->text) + "'");
      return std::nullopt;
    }
  } else {
    p.Fail(verb->column, "unknown verb '" + std::string(verb->text) + "' (down, up, move, touch or key)");
    return std::nullopt;
  }
  // Leftover tokens are an error: "key A down 5" fails on the 5.
  if (!p.AtEnd()) return std::nullopt;
  return e;
}

// --- writing -------------------------------------------------------------------

class LineWriter {
 public:
  // One byte is held back for the terminator that Finish writes, so size must be at least 1.
  LineWriter(char* buf, std::size_t size) : cur_(buf), end_(buf + size - 1), begin_(buf) {}
  LineWriter& Text(std::string_view s) {
    // Text that does not fit is cut at the end of the buffer.
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(end_ - cur_));
    std::memcpy(cur_, s.data(), n);
    cur_ += n;
    return *this;
  }
  template <class T>
  LineWriter& Number(T value) {
    auto r = std::to_chars(cur_, end_, value);  // floats: the shortest text that reads back the same
    // On failure cur_ stays put, so a number that does not fit is left out whole rather than cut.
    if (r.ec == std::errc()) cur_ = r.ptr;
    return *this;
  }
  LineWriter& Position(Vector2 p) { return Text(" ").Number(p.x).Text(" ").Number(p.y); }
  std::size_t Finish() {
    *cur_ = '\0';
    // The length leaves out the terminator.
    return static_cast<std::size_t>(cur_ - begin_);
  }

 private:
  char* cur_;
  char* end_;
  char* begin_;
};

const char* TouchPhaseWord(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::TouchBegin: return "begin";
    case InputEventKind::TouchMove: return "move";
    case InputEventKind::TouchEnd: return "end";
    // FormatInto asks for touch kinds alone, so what is left here is TouchCancel.
    default: return "cancel";
  }
}

// Writes one line into buf (no newline, no allocation). Events that the input
// service ignores (no key, a button it does not keep) become comments, so the
// recording still replays as the run went.
std::size_t FormatInto(char* buf, std::size_t size, long long frame, const InputEvent& e) {
  LineWriter w(buf, size);
  // The trip through the name also catches key values beyond the enum: KeyName gives "None" for
  // them, which reads back as Key::None and so differs from the key.
  const bool ignored = ((e.kind == InputEventKind::KeyDown || e.kind == InputEventKind::KeyUp) &&
                        (e.key == Key::None || KeyFromName(KeyName(e.key)) != e.key)) ||
                       ((e.kind == InputEventKind::PointerDown || e.kind == InputEventKind::PointerUp) &&
                        (e.button < 0 || e.button >= kMouseButtons));
  // The leading '#' makes Tokenize drop the whole line on replay.
  if (ignored) w.Text("# ignored: ");
  w.Text("frame ").Number(frame).Text(" ");
  switch (e.kind) {
    case InputEventKind::PointerDown:
    case InputEventKind::PointerUp:
      w.Text(e.kind == InputEventKind::PointerDown ? "down" : "up").Position(e.position);
      // Button 0 is left out because ParseEvent assumes it: "frame 12 down 3.5 4" is button 0,
      // "frame 12 down 3.5 4 1" is button 1.
      if (e.button != 0) w.Text(" ").Number(e.button);
      break;
    case InputEventKind::PointerMove: w.Text("move").Position(e.position); break;
    case InputEventKind::TouchBegin:
    case InputEventKind::TouchMove:
    case InputEventKind::TouchEnd:
    case InputEventKind::TouchCancel:
      w.Text("touch ").Number(e.finger).Text(" ").Text(TouchPhaseWord(e.kind)).Position(e.position);
      break;
    case InputEventKind::KeyDown:
    case InputEventKind::KeyUp:
      w.Text("key ").Text(KeyName(e.key)).Text(e.kind == InputEventKind::KeyDown ? " down" : " up");
      break;
  }
  return w.Finish();
}

}  // namespace

// All or nothing: one bad line makes the result null, yet the rest are still read so that their
// errors are listed too. A script with no events is valid and gives an object that plays nothing.
std::unique_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view text, const std::string& fileName,
                                                    std::vector<std::string>& errors) {
  std::vector<Timed> events;
  // The caller's list may already hold errors from elsewhere, so success is judged by whether it
  // grew.
  const std::size_t errorsBefore = errors.size();
  // Frames and seconds are each checked against the last good line of their own kind. The order
  // between the two kinds is not checked; see Poll for what follows from that.
  long long lastFrame = 0;
  int lastFrameLine = 0;
  double lastSeconds = 0;
  int lastSecondsLine = 0;
  int lineNo = 0;
  for (std::size_t start = 0; start < text.size();) {
    // Without a newline at the end find gives npos, and min turns that into the text's end. start
    // then passes the size and the loop stops.
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the numbers in messages match the
    // file.
    ++lineNo;
    LineParser p(fileName, lineNo, line);
    if (p.empty()) continue;
    Timed timed;
    // Cannot be null: p.empty() has just shown that there is a token.
    const Token* stamp = p.Next("'frame N' or 't SECONDS'");
    if (stamp->text == "frame") {
      const int column = p.NextColumn();
      if (auto frame = p.Integer<long long>("frame number")) {
        timed.frame = *frame;
        if (timed.frame < 1) {
          p.Fail(column, "frame numbers start at 1, found " + std::to_string(timed.frame));
        } else if (timed.frame < lastFrame) {
          p.Fail(column, "frames go backwards: frame " + std::to_string(timed.frame) + " comes after frame " +
                             std::to_string(lastFrame) + " of line " + std::to_string(lastFrameLine));
        }
      }
    } else if (stamp->text == "t") {
      timed.bySeconds = true;
      const int column = p.NextColumn();
      if (auto seconds = p.Real<double>("time in seconds")) {
        timed.seconds = *seconds;
        if (timed.seconds < 0) {
          p.Fail(column, "times start at 0");
        } else if (timed.seconds < lastSeconds) {
          std::ostringstream msg;
          msg << "times go backwards: t " << timed.seconds << " comes after t " << lastSeconds << " of line "
              << lastSecondsLine;
          p.Fail(column, msg.str());
        }
      }
    } else {
      p.Fail(stamp->column,
             "expected 'frame N' or 't SECONDS' at the start of the line, found '" + std::string(stamp->text) + "'");
    }
    std::optional<InputEvent> event;
    if (!p.failed()) event = ParseEvent(p);
    if (p.failed()) {
      errors.push_back(Printable(p.error()));
    } else {
      timed.event = *event;
      // Only a good line moves the marks. A mistyped "frame 500 dwn 1 1" therefore does not make
      // the lines after it look as if they went backwards.
      if (timed.bySeconds) {
        lastSeconds = timed.seconds;
        lastSecondsLine = lineNo;
      } else {
        lastFrame = timed.frame;
        lastFrameLine = lineNo;
      }
      events.push_back(timed);
    }
  }
  if (errors.size() != errorsBefore) return nullptr;
  return std::unique_ptr<ScriptedInput>(new ScriptedInput(std::move(events)));
}

std::unique_ptr<ScriptedInput> ScriptedInput::Load(const std::string& path, std::vector<std::string>& errors) {
  // As a data file: a regular file of a sane size, and never a blocking open.
  std::string text, reason;
  if (!DataFile::Read(path, text, reason)) {
    errors.push_back(path + ": cannot read the input script: " + reason);
    return nullptr;
  }
  return Parse(text, path, errors);
}

// Hands out the events from next_ on until one is not yet due, each of them once. Events whose
// frame or time was skipped come together in the next poll. An event that is not due holds back
// those after it: with "t 2.0 ..." followed by "frame 5 ...", the second waits until two seconds
// have passed.
void ScriptedInput::Poll(long long frame, double unscaledTime, std::vector<InputEvent>& out) {
  while (next_ < events_.size()) {
    const Timed& t = events_[next_];
    const bool due = t.bySeconds ? unscaledTime + kTimeSlack >= t.seconds : frame >= t.frame;
    if (!due) break;
    out.push_back(t.event);
    ++next_;
  }
}

std::string FormatInputEvent(long long frame, const InputEvent& event) {
  // The longest line this grammar can produce, with a full 64-bit frame number and two floats of
  // 15 characters, stays below 100 characters.
  char buf[160];
  std::size_t n = FormatInto(buf, sizeof buf, frame, event);
  return std::string(buf, n);
}

namespace {

// Closes the file when its last owner goes. A failed close is logged because buffered text may be
// lost then, unless a write error was already reported.
struct RecordFile {
  std::FILE* file = nullptr;
  std::string path;
  bool failed = false;
  ~RecordFile() {
    if (file && std::fclose(file) != 0 && !failed) Log::Error("input recording '" + path + "' could not be completed");
  }
};

}  // namespace

// Empties an existing file of that name and takes the place of the recorder set before. If the
// file cannot be created, that earlier recorder stays.
bool RecordToFile(const std::string& path, std::string* error) {
  // Shared because std::function needs a copyable target; copies of the recorder write to the same
  // file and keep it open.
  auto out = std::make_shared<RecordFile>();
  out->path = path;
  out->file = std::fopen(path.c_str(), "w");
  if (!out->file) {
    if (error) *error = "cannot create the input recording '" + path + "' (" + std::strerror(errno) + ")";
    return false;
  }
  // A line at a time, so that a run that dies keeps all it received.
  std::setvbuf(out->file, nullptr, _IOLBF, 4096);
  // Starts with '#', so the parser skips it on replay. The buffering above has to be set before
  // this first write.
  std::fputs("# citydash input recording: replay with --input\n", out->file);
  InputService::SetRecorder([out](long long frame, const InputEvent& e) {
    char line[160];
    // One byte less than the array is offered, and the newline then takes the terminator's place,
    // so n + 1 bytes are written.
    std::size_t n = FormatInto(line, sizeof line - 1, frame, e);
    line[n] = '\n';
    // The failure is logged once, while later events are still tried.
    if (std::fwrite(line, 1, n + 1, out->file) != n + 1 && !out->failed) {
      out->failed = true;
      Log::Error("input recording '" + out->path + "': write failed (" + std::strerror(errno) + ")");
    }
  });
  return true;
}

// Dropping the recorder closes the file, unless a copy taken through InputService::Recorder still
// holds it.
void StopRecording() { InputService::SetRecorder({}); }

}  // namespace cd
