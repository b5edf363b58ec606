/*
 * Turns a RaceRecording into lines of text and back, and loads the track of a level's best run.
 * Format writes through a Writer. Parse hands the text to a Reader, which splits a line into
 * tokens, looks its field up in one table and lets that field's function fill the recording
 * through a Fields cursor and a shared ReadState. Checks that need several lines wait for the
 * 'end' line. The first fault stops the reading, and the caller gets a reason instead of a partly
 * filled recording.
 */
#include "replay/RaceRecording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>

#include "ads/Advertising.h"
#include "platform/adsdk/AdNetwork.h"
#include "platform/core/Asset.h"
#include "platform/core/DataFile.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileReplace.h"
#include "platform/core/Quoted.h"
#include "platform/core/Settings.h"
#include "platform/input/ScriptedInput.h"

namespace cd::replay {
namespace {

// --- writing -------------------------------------------------------------------

void AppendQuoted(std::string& out, std::string_view text) { cd::AppendQuoted(out, text, ControlBytes::Hex); }

// The shortest text that reads back as the same value: a replay needs the
// exact bits the run used.
template <class T>
void AppendNumber(std::string& out, T value) {
  // to_chars ignores the locale, so the decimal mark is a point on every machine and from_chars in
  // ParseNumber can read the text back. It adds no terminating zero, hence the append up to r.ptr.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

// One column of the track's samples. Most columns hold their value from one
// sample to the next (the rotation on a straight, the height on the ground:
// three in five numbers of a level-1 track), so a value with the bits of the
// one above it copies that text instead of being formatted again.
class SampleColumn {
 public:
  // Compares bits and not values: 0.0 and -0.0 are equal as floats, but one is written "0" and the
  // other "-0", and a nan would never equal itself.
  void Append(std::string& out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    if (size_ == 0 || bits != bits_) {
      auto r = std::to_chars(text_, text_ + sizeof text_, value);
      size_ = static_cast<std::size_t>(r.ptr - text_);
      bits_ = bits;
    }
    out += ' ';
    out.append(text_, size_);
  }

 private:
  // A first value of 0.0 has the bits 0 too, so size_ and not bits_ has to tell that nothing is
  // stored yet.
  std::uint32_t bits_ = 0;
  std::size_t size_ = 0;  // 0: nothing formatted yet
  char text_[32];
};

// Fills up with zeros on the left to 16 digits: 255 becomes fourteen zeros and "ff". ReadData and
// ReadAdNetwork refuse any other length.
void AppendHex(std::string& out, std::uint64_t value) {
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  out.append(16 - static_cast<std::size_t>(r.ptr - buf), '0');
  out.append(buf, r.ptr);
}

// Builds a line by chained calls: Field writes the name with no space before it, the value calls
// put one space first, and End closes the line. Without the End the next field's name would run on
// from the last value.
class Writer {
 public:
  Writer& Field(std::string_view name) {
    out_ += name;
    return *this;
  }
  Writer& Word(std::string_view word) {
    out_ += ' ';
    out_ += word;
    return *this;
  }
  Writer& Quoted(std::string_view text) {
    out_ += ' ';
    AppendQuoted(out_, text);
    return *this;
  }
  template <class T>
  Writer& Number(T value) {
    out_ += ' ';
    AppendNumber(out_, value);
    return *this;
  }
  // A missing value still takes up a word, "-", which OptionalNumber reads back as nothing.
  template <class T>
  Writer& Optional(const std::optional<T>& value) {
    return value ? Number(*value) : Word("-");
  }
  Writer& Hex(std::uint64_t value) {
    out_ += ' ';
    AppendHex(out_, value);
    return *this;
  }
  void End() { out_ += '\n'; }
  // Moves the text out, so this is the last call on a writer.
  std::string Take() { return std::move(out_); }
  // Lets SampleColumn append straight to the line being built; it puts its own space first, as the
  // methods here do.
  std::string& text() { return out_; }

 private:
  std::string out_;
};

// An empty list becomes "-", so that the line keeps a word in this place; ReadAdFail and
// ReadAdModule turn it back into an empty list. The words go out unquoted and must hold no comma
// or space themselves.
std::string JoinComma(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ',';
    out += w;
  }
  return out.empty() ? "-" : out;
}

// --- the ads' words ---------------------------------------------------------------

using cd::AdNetworkState;
using AdsCheckpoint = Modules::Advertising::AdsCheckpoint;

// Ties a value to its word in the file. WordOf searches a table by value when writing and
// NamedWord by word when reading, so one row serves both directions.
template <class T>
struct Named {
  T value;
  std::string_view word;
};

constexpr Named<AdNetworkState::Load> kLoads[] = {
    {AdNetworkState::Load::None, "none"},
    {AdNetworkState::Load::Loading, "loading"},
    {AdNetworkState::Load::Ready, "ready"},
};
constexpr Named<AdNetworkState::Screen> kScreens[] = {
    {AdNetworkState::Screen::None, "none"},
    {AdNetworkState::Screen::Interstitial, "interstitial"},
    {AdNetworkState::Screen::RewardedVideo, "rewarded-video"},
};
// "none" is a row with an empty optional, so that the same table serves the network's banner,
// which may be absent, and the position of a loading banner, where ReadAdAnswer refuses it.
constexpr Named<std::optional<BannerPosition>> kBanners[] = {
    {std::nullopt, "none"},
    {BannerPosition::Top, "top"},
    {BannerPosition::Bottom, "bottom"},
};
constexpr Named<AdNetworkState::Answer> kAnswers[] = {
    {AdNetworkState::Answer::InterstitialLoad, "interstitial-load"},
    {AdNetworkState::Answer::RewardedLoad, "rewarded-load"},
    {AdNetworkState::Answer::RewardedRetry, "rewarded-retry"},
    {AdNetworkState::Answer::BannerLoad, "banner-load"},
    {AdNetworkState::Answer::InterstitialOpened, "interstitial-opened"},
    {AdNetworkState::Answer::InterstitialClosed, "interstitial-closed"},
    {AdNetworkState::Answer::RewardedOpened, "rewarded-opened"},
    {AdNetworkState::Answer::RewardedEnded, "rewarded-ended"},
    {AdNetworkState::Answer::RewardedClosed, "rewarded-closed"},
    {AdNetworkState::Answer::BannerPresented, "banner-presented"},
};
// The ads module's queue, by Advertising::CallbackTypes value.
constexpr std::string_view kQueued[] = {
    "rewarded-opened",      "rewarded-closed",    "rewarded-ended",         "rewarded-reward",
    "rewarded-show-failed", "rewarded-available", "rewarded-not-available", "interstitial-opened",
    "interstitial-closed",  "banner-presented",
};
// The queue holds bare numbers that index this table, so a callback type added without a word
// stops the build here. Only the count is checked; the order has to be kept in step by hand.
static_assert(std::size(kQueued) == Modules::Advertising::Advertising::kCallbackTypeCount);

// A value without a row gives "?", which is no word of any table, so NamedWord refuses the line on
// reading instead of taking it for another value.
template <class T, std::size_t N>
std::string_view WordOf(const Named<T> (&table)[N], const T& value) {
  for (const Named<T>& n : table) {
    if (n.value == value) return n.word;
  }
  return "?";
}

// The range is checked before the table is indexed. The order of the queue is kept: 0 and 7 give
// "rewarded-opened,interstitial-opened", and an empty queue gives "-".
std::string QueuedWords(const std::vector<std::int32_t>& queued) {
  std::vector<std::string> words;
  for (std::int32_t v : queued)
    words.emplace_back(v >= 0 && v < static_cast<std::int32_t>(std::size(kQueued)) ? kQueued[v] : "?");
  return JoinComma(words);
}

// --- reading -------------------------------------------------------------------

struct Token {
  std::string text;
  // Has to be remembered after the quotes are gone: a bare - means no value, and a number in
  // quotes is refused.
  bool quoted = false;
};

// A fault found on a line; the reader adds the file and the line.
struct Fault {
  std::string reason;
};

// Completes ReadQuoted's reason, except the one that speaks of a quoted text already. That one is
// recognised by its exact wording, so the two places must agree. Tokenize goes on from pos, which
// has to be past the closing quote by then.
std::optional<std::string> Unquote(std::string_view line, std::size_t& pos, std::string& reason) {
  std::optional<std::string> out = ReadQuoted(line, pos, reason);
  if (!out && reason != "unterminated quoted text") reason += " in a quoted text";
  return out;
}

// Splits at spaces and tabs; a quoted text is one token even with spaces in it. A quote opens a
// text only at the start of a token: ab"c d" gives the two tokens ab"c and d". A blank line
// succeeds with no tokens, which both callers check for.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& reason) {
  tokens.clear();
  std::size_t pos = 0;
  while (pos < line.size()) {
    char c = line[pos];
    if (c == ' ' || c == '\t') {
      ++pos;
      continue;
    }
    Token t;
    if (c == '"') {
      auto text = Unquote(line, pos, reason);
      if (!text) return false;
      t.text = std::move(*text);
      t.quoted = true;
    } else {
      std::size_t start = pos;
      while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
      t.text = std::string(line.substr(start, pos - start));
    }
    tokens.push_back(std::move(t));
  }
  return true;
}

// The number must fill the whole token: "12x" stops before the x and fails, and a value too large
// for T fails through the error code. from_chars would also take "nan" and "inf", so floats are
// tested for being finite.
template <class T>
bool ParseNumber(const Token& token, T& out) {
  if (token.quoted || token.text.empty()) return false;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  // from_chars takes no '+', and a leading one is never written.
  auto r = std::from_chars(first, last, out);
  if (r.ec != std::errc() || r.ptr != last) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// A float as the settings store writes it: nan and inf included.
bool ParseAnyFloat(const Token& token, float& out) {
  if (token.quoted || token.text.empty()) return false;
  const char* last = token.text.data() + token.text.size();
  auto r = std::from_chars(token.text.data(), last, out);
  return r.ec == std::errc() && r.ptr == last;
}

// One field's words after its name, read in order; the first fault wins.
class Fields {
 public:
  // Keeps a reference, so the tokens must outlive this object; Reader::Field makes a new one for
  // each line.
  explicit Fields(const std::vector<Token>& tokens) : tokens_(tokens) {}

  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }

  // Keeps the earliest fault, so that one which merely follows from it cannot replace it in the
  // message.
  void Fail(std::string reason) {
    if (fault_.empty()) fault_ = std::move(reason);
  }

  // Gives null after a fault even when words are left. A field reader can therefore call on to its
  // end without testing each step, and nothing more is read from the line.
  const Token* Next(const char* what) {
    if (failed()) return nullptr;
    if (next_ >= tokens_.size()) {
      Fail(std::string("expected ") + what);
      return nullptr;
    }
    return &tokens_[next_++];
  }

  // The result counts only while failed() is false, which is why the field readers test that
  // before their range checks.
  template <class T>
  T Number(const char* what) {
    T value{};
    const Token* t = Next(what);
    if (t && !ParseNumber(*t, value)) Fail("bad number '" + t->text + "' for " + what);
    return value;
  }

  // An empty result stands both for "-" and for a missing word; failed() tells them apart. A "-"
  // in quotes is not taken for an absent value and fails as a number.
  template <class T>
  std::optional<T> OptionalNumber(const char* what) {
    const Token* t = Next(what);
    if (!t) return std::nullopt;
    if (!t->quoted && t->text == "-") return std::nullopt;
    T value{};
    if (!ParseNumber(*t, value)) Fail("bad number '" + t->text + "' for " + what);
    return value;
  }

  std::string Quoted(const char* what) {
    const Token* t = Next(what);
    if (!t) return {};
    if (!t->quoted) Fail(std::string("expected ") + what + " in double quotes, found '" + t->text + "'");
    return t->text;
  }

  std::string Word(const char* what) {
    const Token* t = Next(what);
    return t ? t->text : std::string();
  }

  bool Flag(const char* what) {
    const Token* t = Next(what);
    if (!t) return false;
    if (t->quoted || (t->text != "0" && t->text != "1")) Fail("expected 0 or 1 for " + std::string(what));
    return t->text == "1";
  }

  // Reader::Field calls this after every field reader, so words a reader leaves unread make the
  // line a fault.
  void Done() {
    if (!failed() && next_ < tokens_.size()) Fail("unexpected '" + tokens_[next_].text + "' after the value");
  }

 private:
  const std::vector<Token>& tokens_;
  // Starts behind token 0, the field's name.
  std::size_t next_ = 1;
  std::string fault_;
};

// Bounds the frame count, a single run of equal frame times and the frame a checkpoint starts
// from.
constexpr long long kMaxFrames = 100'000'000;

// What the field readers fill in and count as the lines go by.
struct ReadState {
  // Refers to the recording Parse owns. It is filled as the lines go by, so after a fault it holds
  // whatever came before.
  RaceRecording& r;
  GameVersions versions;
  // Set by the file's first line; Finish then demands the checkpoint's fields or refuses them.
  bool checkpointFormat = false;
  int line = 0;  // the line being read
  // Remembered because a mismatch between the frames and their times shows only at the end, but is
  // reported at the line that gave the count.
  int framesLine = 0;
  // The sum of the counts on the times lines. "times 1 0.02" and "times 299 0.01" make 300, and
  // Finish then wants "frames 300".
  long long timesTotal = 0;
};

// A word that must be one of a few; the fault lists them.
void OneOf(Fields& f, const std::string& value, std::initializer_list<std::string_view> allowed, const char* expected) {
  if (f.failed()) return;
  if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
    f.Fail(std::string("expected ") + expected + ", found '" + value + "'");
}

void ReadGame(Fields& f, ReadState& s) {
  s.r.game = f.Quoted("the game version");
  // Called here, ahead of the call in Reader::Field, so that stray words are reported before a
  // difference in version.
  f.Done();
  if (!f.failed() && s.versions == GameVersions::OwnOnly && s.r.game != CurrentGame())
    f.Fail("recorded by citydash " + s.r.game + "; this is citydash " + CurrentGame() +
           ", which replays only its own recordings");
}

void ReadLevel(Fields& f, ReadState& s) {
  s.r.levelLine = s.line;
  s.r.level = f.Number<int>("the level number");
  if (!f.failed() && s.r.level < 1) f.Fail("levels count from 1");
}

void ReadStartLevel(Fields& f, ReadState& s) {
  s.r.startLevel = f.OptionalNumber<int>("the start level");
  if (!f.failed() && s.r.startLevel && *s.r.startLevel < 1) f.Fail("levels count from 1");
}

// The command line's ranges: a recording holds only what a run could have had.
void InRange(Fields& f, std::optional<float> value, float lo, float hi, const char* what) {
  // An absent value passes, as the ad fill rate and latency may be "-". The noise is a plain float
  // and converts to an optional, so all three share this check.
  if (f.failed() || !value) return;
  if (*value >= lo && *value <= hi) return;  // written so that nan fails
  std::string range;
  AppendNumber(range, lo);
  range += " to ";
  AppendNumber(range, hi);
  std::string found;
  AppendNumber(found, *value);
  f.Fail(std::string(what) + " goes from " + range + ", found " + found);
}

void ReadNoise(Fields& f, ReadState& s) {
  s.r.noise = f.Number<float>("the autopilot noise");
  InRange(f, s.r.noise, 0.0f, 1.0f, "the autopilot noise");
}

void ReadAdFill(Fields& f, ReadState& s) {
  s.r.adFill = f.OptionalNumber<float>("the ad fill rate");
  InRange(f, s.r.adFill, 0.0f, 1.0f, "the ad fill rate");
}

void ReadAdLatency(Fields& f, ReadState& s) {
  s.r.adLatency = f.OptionalNumber<float>("the ad latency");
  InRange(f, s.r.adLatency, 0.0f, 60.0f, "the ad latency");
}

void ReadMode(Fields& f, ReadState& s) {
  s.r.mode = f.Word("the mode");
  OneOf(f, s.r.mode, {"headless", "offscreen", "window"}, "headless, offscreen or window");
}

void ReadScreen(Fields& f, ReadState& s) {
  s.r.width = f.Number<int>("the screen width");
  s.r.height = f.Number<int>("the screen height");
  if (!f.failed() && (s.r.width < 1 || s.r.height < 1 || s.r.width > 16384 || s.r.height > 16384))
    f.Fail("a screen of 1 to 16384 pixels a side");
}

void ReadAudio(Fields& f, ReadState& s) {
  s.r.audio = f.Word("the sound mode");
  OneOf(f, s.r.audio, {"auto", "on", "off"}, "auto, on or off");
}

void ReadAds(Fields& f, ReadState& s) {
  s.r.ads = f.Quoted("the ad network");
  OneOf(f, s.r.ads, {"", "simulated", "offline"}, "\"\", \"simulated\" or \"offline\"");
}

void ReadAdFail(Fields& f, ReadState& s) {
  std::string list = f.Word("the ad failures");
  s.r.adFail.clear();
  if (f.failed() || list == "-") return;
  std::size_t start = 0;
  // The <= lets a trailing comma yield one more, empty word: "load," gives "load" and then "",
  // which OneOf refuses. With < the stray comma would go unnoticed.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    std::string what = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    OneOf(f, what, {"load", "show"}, "load, show or both");
    s.r.adFail.push_back(what);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void ReadSetting(Fields& f, ReadState& s) {
  RecordedSetting setting;
  setting.type = f.Word("the setting's type");
  OneOf(f, setting.type, {"float", "int", "string"}, "float, int or string");
  setting.key = f.Quoted("the setting's key");
  // The type decides how the last word is read, but the value is kept as text in every case.
  // Numbers are parsed and formatted again, so "1.50" is stored as "1.5".
  if (!f.failed() && setting.type == "string") {
    setting.value = f.Quoted("the setting's text");
  } else if (!f.failed() && setting.type == "float") {
    float value = 0;
    const Token* t = f.Next("the setting's value");
    if (t && !ParseAnyFloat(*t, value)) f.Fail("bad number '" + t->text + "' for the setting's value");
    if (t) AppendNumber(setting.value, value);
  } else if (!f.failed()) {
    AppendNumber(setting.value, f.Number<int>("the setting's value"));
  }
  // Added even after a fault, as the other list fields are; Run stops at the fault and Parse then
  // hands out no recording.
  s.r.settings.push_back(std::move(setting));
}

void ReadData(Fields& f, ReadState& s) {
  RecordedDataFile d;
  // Kept for SameLevelData, which names this line when the file has changed since the run.
  d.line = s.line;
  d.path = f.Quoted("the data file");
  if (const Token* hash = f.Next("the data file's hash")) {
    auto r = std::from_chars(hash->text.data(), hash->text.data() + hash->text.size(), d.hash, 16);
    // The length is checked as well as the end of the number, since "ff" alone would parse.
    // Sixteen hexadecimal digits just fill 64 bits, so the value cannot overflow and the error
    // code needs no test.
    if (hash->quoted || hash->text.size() != 16 || r.ptr != hash->text.data() + hash->text.size())
      f.Fail("bad hash '" + hash->text + "' (16 hexadecimal digits)");
  }
  s.r.dataFiles.push_back(std::move(d));
}

void ReadFrames(Fields& f, ReadState& s) {
  s.framesLine = s.line;
  s.r.frames = f.Number<long long>("the frame count");
  // As many as --frames allows: a replay runs every one of them.
  if (!f.failed() && (s.r.frames < 1 || s.r.frames > kMaxFrames))
    f.Fail("1 to " + std::to_string(kMaxFrames) + " frames");
}

void ReadTimes(Fields& f, ReadState& s) {
  FrameTimes t;
  t.count = f.Number<long long>("the number of frames");
  t.dt = f.Number<float>("the frame time");
  if (!f.failed() && (t.count < 1 || t.count > kMaxFrames)) f.Fail("1 to " + std::to_string(kMaxFrames) + " frames");
  if (!f.failed() && !(t.dt >= 0.0f && t.dt <= 1.0f)) f.Fail("a frame time of 0 to 1 s");
  if (!f.failed()) s.timesTotal += t.count;
  s.r.frameTimes.push_back(t);
}

// Whichever checkpoint line comes first makes the checkpoint, so its fields may come in any order.
// That it exists does not mean it is complete, or even allowed in this format; Finish decides
// both.
Checkpoint& CheckpointOf(ReadState& s) {
  if (!s.r.checkpoint) s.r.checkpoint.emplace();
  return *s.r.checkpoint;
}

void ReadFromFrame(Fields& f, ReadState& s) {
  Checkpoint& c = CheckpointOf(s);
  c.fromFrame = f.Number<long long>("the session frame of the level's load");
  c.bootDt = f.Number<float>("the session's first frame time");
  if (!f.failed() && (c.fromFrame < 1 || c.fromFrame > kMaxFrames))
    f.Fail("a frame of 1 to " + std::to_string(kMaxFrames));
  if (!f.failed() && !(c.bootDt >= 0.0f && c.bootDt <= 1.0f)) f.Fail("a frame time of 0 to 1 s");
}

// Fields goes by position and not by name, so these eight numbers must stay in the order in which
// Format writes them. The first four are doubles and the rest floats; reading one with the other
// type would lose bits.
void ReadClock(Fields& f, ReadState& s) {
  Checkpoint& c = CheckpointOf(s);
  c.time = f.Number<double>("the game time");
  c.unscaledTime = f.Number<double>("the unscaled time");
  c.fixedTime = f.Number<double>("the fixed-step time");
  c.accumulator = f.Number<double>("the fixed-step accumulator");
  c.deltaTime = f.Number<float>("the frame time");
  c.unscaledDeltaTime = f.Number<float>("the unscaled frame time");
  c.timeScale = f.Number<float>("the time scale");
  c.fixedDeltaTime = f.Number<float>("the fixed step");
  if (!f.failed() && !(c.fixedDeltaTime > 0.0f && c.fixedDeltaTime <= 1.0f))
    f.Fail("a fixed step above 0, at most 1 s");
  if (!f.failed() && !(c.timeScale >= 0.0f && c.accumulator >= 0.0 && c.accumulator <= 1.0))
    f.Fail("a time scale and an accumulator of 0 or more");
}

void ReadGameState(Fields& f, ReadState& s) {
  Checkpoint& c = CheckpointOf(s);
  c.camNumber = f.Number<int>("the colour theme");
  c.activeCam = f.Flag("the second camera rig");
  c.endingDue = f.Flag("whether the ending is due");
  c.mouseSpeed = f.Number<float>("the steering sensitivity");
}

// Each line adds one pair of level and time. IsListField names this field, or Reader::Field would
// refuse the second line as a repeat.
void ReadRaceTime(Fields& f, ReadState& s) {
  const int level = f.Number<int>("the level");
  const float seconds = f.Number<float>("the race time");
  if (!f.failed() && (level < 1 || level > 1000)) f.Fail("a level of 1 to 1000");
  CheckpointOf(s).raceTimes.emplace_back(level, seconds);
}

// One of a table's words; the fault lists them all.
template <class T, std::size_t N>
T NamedWord(Fields& f, const Named<T> (&table)[N], const char* what) {
  const std::string word = f.Word(what);
  std::string all;
  // One pass both searches the table and gathers its words. The gathered list is used only when
  // the loop has run to the end without a match, so it is complete by then. The first row's value
  // returned below is a filler that goes with a fault.
  for (const Named<T>& n : table) {
    if (!f.failed() && n.word == word) return n.value;
    all += (all.empty() ? "" : ", ") + std::string(n.word);
  }
  if (!f.failed()) f.Fail(std::string("expected ") + what + " (" + all + "), found '" + word + "'");
  return table[0].value;
}

// Any ads line makes the ads' part present, and the checkpoint too if need be. Format writes the
// ads' lines when this part is present, so it must not be called just to look.
AdsCheckpoint& AdsOf(ReadState& s) {
  Checkpoint& c = CheckpointOf(s);
  if (!c.ads) c.ads.emplace();
  return *c.ads;
}

void ReadAdNetwork(Fields& f, ReadState& s) {
  AdNetworkState& n = AdsOf(s).network;
  if (const Token* t = f.Next("the fill draws' state")) {
    auto r = std::from_chars(t->text.data(), t->text.data() + t->text.size(), n.random, 16);
    if (t->quoted || t->text.size() != 16 || r.ptr != t->text.data() + t->text.size() || n.random == 0)
      f.Fail("bad fill draws' state '" + t->text + "' (16 hexadecimal digits, not all 0)");
  }
  n.initCount = f.Number<int>("the number of starts");
  if (!f.failed() && n.initCount < 0) f.Fail("the network's starts are 0 or more");
  // From here on the words follow the order of Format's "ad-network" line; two load states in a
  // row are told apart by nothing but their place.
  n.interstitial = NamedWord(f, kLoads, "the interstitial");
  n.rewarded = NamedWord(f, kLoads, "the rewarded video");
  n.banner = NamedWord(f, kBanners, "the banner");
  n.bannerLoading = f.Flag("whether a banner is loading");
  n.asked = f.Flag("whether an ad was asked for");
  n.paused = f.Flag("whether the application is paused");
}

void ReadAdScreen(Fields& f, ReadState& s) {
  AdNetworkState& n = AdsOf(s).network;
  n.screen = NamedWord(f, kScreens, "the ad on screen");
  n.shownFor = f.Number<float>("the seconds it has been up");
  if (!f.failed() && !(n.shownFor >= 0.0f)) f.Fail("the seconds an ad has been up are 0 or more");
  n.rewardEarned = f.Flag("whether the video earned its reward");
  n.pauseRaised = f.Flag("whether the ad paused the application");
}

void ReadAdAnswer(Fields& f, ReadState& s) {
  AdNetworkState::Pending p;
  p.answer = NamedWord(f, kAnswers, "the answer");
  p.frames = f.Number<int>("the frames until it comes");
  // An answer comes at most the longest latency (60 s) after it was asked for.
  if (!f.failed() && (p.frames < 1 || p.frames > 3600)) f.Fail("an answer comes in 1 to 3600 frames");
  // Only a banner's load carries a further word, its position: "ad-answer banner-load 12 top", but
  // "ad-answer rewarded-load 12". After any other answer a third word is left unread and Done
  // refuses it.
  if (!f.failed() && p.answer == AdNetworkState::Answer::BannerLoad) {
    std::optional<BannerPosition> at = NamedWord(f, kBanners, "the banner's position");
    if (!f.failed() && !at) f.Fail("a banner loads at the top or the bottom");
    // The fallback is reached only after a fault, when the position no longer matters.
    p.position = at.value_or(BannerPosition::Bottom);
  }
  AdsOf(s).network.pending.push_back(p);
}

void ReadAdModule(Fields& f, ReadState& s) {
  AdsCheckpoint& a = AdsOf(s);
  a.sinceInterstitial = f.Number<double>("the seconds since the last interstitial");
  a.interstitialTimer = f.Number<int>("the interstitial timer");
  a.rewardEarned = f.Flag("whether the reward was handled");
  const std::string list = f.Word("the events waiting");
  a.queued.clear();
  if (f.failed() || list == "-") return;
  std::size_t start = 0;
  // Turns each word back into its index in kQueued: "rewarded-closed,banner-presented" gives 1 and
  // 9. Order and repeats are kept, as this is a queue. An unknown word ends the loop through the
  // fault.
  while (!f.failed()) {
    const std::size_t comma = list.find(',', start);
    const std::string_view word =
        std::string_view(list).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const auto* it = std::find(std::begin(kQueued), std::end(kQueued), word);
    if (it == std::end(kQueued)) f.Fail("unknown event '" + std::string(word) + "' waiting");
    else a.queued.push_back(static_cast<std::int32_t>(it - std::begin(kQueued)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void ReadOutcome(Fields& f, ReadState& s) {
  s.r.outcome.result = f.Quoted("the result");
  s.r.outcome.raceSeconds = f.Number<double>("the race time");
  s.r.outcome.nextLevel = f.Number<int>("the next level");
}

void ReadTrack(Fields& f, ReadState& s) {
  s.r.track.dt = f.Number<float>("the track's frame time");
  // Stricter than ReadTimes, which lets a frame last 0 s: sample i stands at i * dt, so a dt of 0
  // would put all samples at one moment.
  if (!f.failed() && !(s.r.track.dt > 0.0f && s.r.track.dt <= 1.0f)) f.Fail("a frame time above 0, at most 1 s");
}

void ReadSample(Fields& f, ReadState& s) {
  GhostSample g;
  g.position.x = f.Number<float>("x");
  g.position.y = f.Number<float>("y");
  g.position.z = f.Number<float>("z");
  g.rotation.x = f.Number<float>("the rotation's x");
  g.rotation.y = f.Number<float>("the rotation's y");
  g.rotation.z = f.Number<float>("the rotation's z");
  g.rotation.w = f.Number<float>("the rotation's w");
  g.state = f.Number<int>("the state index");
  g.normalizedTime = f.Number<float>("the normalized time");
  // Only the states read so far count, so state lines must stand above the samples that use them.
  // With two states read, -1, 0 and 1 pass and 2 is a fault.
  const auto states = s.r.track.states.size();
  if (!f.failed() && (g.state < -1 || g.state >= static_cast<int>(states)))
    f.Fail("state index " + std::to_string(g.state) + " of " + std::to_string(states) + " states listed above it");
  s.r.track.samples.push_back(g);
}

// Every field a recording may hold, in the order a recording writes them.
// A field given Once must appear exactly once; the others (setting, data,
// times, state, sample, and input, read apart) any number of times.
enum Count : bool { Repeated = false, Once = true };

// The reader is a plain function pointer, so a lambda in the table may capture nothing; what it
// needs to keep goes through ReadState.
struct FieldReader {
  std::string_view name;
  Count count;
  void (*read)(Fields&, ReadState&);
};

// Reader::Field looks a line's name up here, and Finish walks the rows for missing ones. The
// checkpoint's fields stand as Repeated because a format 1 file has to do without them; Reader
// counts them on its own. A new field needs a row here and its line in Format, and Once makes
// files without it unreadable.
constexpr FieldReader kFieldReaders[] = {
    {"game", Once, ReadGame},
    {"level", Once, ReadLevel},
    {"start-level", Once, ReadStartLevel},
    {"scene", Once, [](Fields& f, ReadState& s) { s.r.scene = f.Quoted("the start scene"); }},
    {"mode", Once, ReadMode},
    {"autopilot", Once, [](Fields& f, ReadState& s) { s.r.autopilot = f.Flag("the autopilot"); }},
    {"seed", Once, [](Fields& f, ReadState& s) { s.r.seed = f.Number<std::uint64_t>("the autopilot seed"); }},
    {"noise", Once, ReadNoise},
    {"screen", Once, ReadScreen},
    {"safe-area", Once, [](Fields& f, ReadState& s) { s.r.safeArea = f.Quoted("the safe area"); }},
    {"audio", Once, ReadAudio},
    {"ads", Once, ReadAds},
    {"ad-fill", Once, ReadAdFill},
    {"ad-latency", Once, ReadAdLatency},
    {"ad-fail", Once, ReadAdFail},
    {"ad-key", Once, [](Fields& f, ReadState& s) { s.r.adKey = f.Flag("whether an ad app key was set"); }},
    {"from-frame", Repeated, ReadFromFrame},
    {"clock", Repeated, ReadClock},
    {"game-state", Repeated, ReadGameState},
    {"race-time", Repeated, ReadRaceTime},
    {"ad-network", Repeated, ReadAdNetwork},
    {"ad-screen", Repeated, ReadAdScreen},
    {"ad-answer", Repeated, ReadAdAnswer},
    {"ad-module", Repeated, ReadAdModule},
    {"setting", Repeated, ReadSetting},
    {"data", Repeated, ReadData},
    {"frames", Once, ReadFrames},
    {"times", Repeated, ReadTimes},
    {"outcome", Once, ReadOutcome},
    {"track", Once, ReadTrack},
    {"state", Repeated, [](Fields& f, ReadState& s) { s.r.track.states.push_back(f.Quoted("the animator state")); }},
    {"sample", Repeated, ReadSample},
};

// The checkpoint's fields: format 2's alone, each once but the lists.
constexpr std::string_view kCheckpointFields[] = {"from-frame", "clock",     "game-state", "race-time",
                                                  "ad-network", "ad-screen", "ad-answer",  "ad-module"};

bool IsCheckpointField(std::string_view name) {
  return std::find(std::begin(kCheckpointFields), std::end(kCheckpointFields), name) != std::end(kCheckpointFields);
}
// The checkpoint's fields that may come any number of times, none included.
bool IsListField(std::string_view name) { return name == "race-time" || name == "ad-answer"; }

// Good for one text only: the lines and counts it gathers are never reset, so Parse makes a new
// one each time. It holds references to the file's name and the recording, which must outlive it.
class Reader {
 public:
  Reader(const std::string& file, RaceRecording& out, GameVersions versions)
      : file_(file), r_(out), state_{out, versions} {}

  bool Run(std::string_view text, std::string& reason);

 private:
  // Gives messages of the form "FILE:7: field 'noise': WHY". The field part is left out when the
  // name is empty, for faults that concern the line as a whole.
  std::string At(int line, std::string_view field, const std::string& why) const {
    std::string msg = file_ + ":" + std::to_string(line) + ": ";
    if (!field.empty()) msg += "field '" + std::string(field) + "': ";
    return msg + why;
  }

  // Reads one field line; returns a reason on a fault.
  std::optional<std::string> Field(int line, const std::vector<Token>& tokens);
  std::optional<std::string> Finish(int endLine);
  std::optional<std::string> CheckInput();

  const std::string& file_;
  RaceRecording& r_;
  ReadState state_;
  // The line of each Once field: a repeat names it, and Finish takes a name absent here for a
  // missing field. Repeated fields are not entered.
  std::map<std::string, int, std::less<>> seen_;
  std::map<std::string, std::pair<int, int>, std::less<>> checkpointLines_;  // count, latest line
};

std::optional<std::string> Reader::Field(int line, const std::vector<Token>& tokens) {
  const std::string& name = tokens[0].text;
  const auto* field = std::find_if(std::begin(kFieldReaders), std::end(kFieldReaders),
                                   [&](const FieldReader& f) { return f.name == name; });
  if (field == std::end(kFieldReaders)) return At(line, "", "unknown field '" + name + "'");
  if (field->count == Once) {
    if (auto it = seen_.find(name); it != seen_.end())
      return At(line, name, "given twice (first on line " + std::to_string(it->second) + ")");
    seen_.emplace(name, line);
  }
  if (IsCheckpointField(name)) {
    auto& [count, at] = checkpointLines_[name];
    // Compares the count before this line. The first line passes; at a second one `at` still holds
    // the first line's number for the message, as it is only updated below.
    if (count++ > 0 && !IsListField(name))
      return At(line, name, "given twice (first on line " + std::to_string(at) + ")");
    at = line;
  }
  Fields f(tokens);
  // Must be set before the reader runs, since ReadLevel, ReadData and ReadFrames store it.
  state_.line = line;
  field->read(f, state_);
  f.Done();
  if (f.failed()) return At(line, name, f.fault());
  return std::nullopt;
}

std::optional<std::string> Reader::CheckInput() {
  // The input is an input script whose lines sit among the other fields: the
  // script reader sees blank lines in their place, so its messages name the
  // recording's own lines, and "input " is blanked so its columns do too.
  std::string script;
  int line = 1;
  for (std::size_t i = 0; i < r_.input.size(); ++i) {
    int at = r_.inputLines[i];
    for (; line < at; ++line) script += '\n';
    script.append(6, ' ');
    script += r_.input[i];
    script += '\n';
    ++line;
  }
  std::vector<std::string> errors;
  // The parsed script is not kept; this run only looks for faults, and the recording holds the
  // lines as text. The first error is enough, as for the other fields.
  if (!ScriptedInput::Parse(script, file_, errors) && !errors.empty()) return errors.front();
  return std::nullopt;
}

// Runs once the 'end' line is reached. A missing field has no line of its own, so it is reported
// at that one.
std::optional<std::string> Reader::Finish(int endLine) {
  for (const FieldReader& field : kFieldReaders) {
    if (field.count == Once && !seen_.contains(field.name)) return At(endLine, field.name, "missing");
  }
  // The checkpoint's fields belong to format 2, exactly once each (the race
  // times any number of times); format 1 has none of them.
  // The ads' lines came later: a checkpoint has all of them or none.
  const bool ads = checkpointLines_["ad-network"].first + checkpointLines_["ad-screen"].first +
                       checkpointLines_["ad-module"].first + checkpointLines_["ad-answer"].first >
                   0;
  for (std::string_view name : kCheckpointFields) {
    // Looking up a field that never came adds an entry of zeros, so a missing field shows as count
    // 0.
    const int count = checkpointLines_[std::string(name)].first;
    const int at = checkpointLines_[std::string(name)].second;
    if (!state_.checkpointFormat && count > 0) return At(at, name, "a format 1 recording has no checkpoint");
    // With no ads line in the file, the ad fields are not required. A single "ad-answer" line is
    // enough to make ad-network, ad-screen and ad-module required as well.
    const bool required = !IsListField(name) && (!name.starts_with("ad-") || ads);
    if (state_.checkpointFormat && required && count != 1)
      return At(count == 0 ? endLine : at, name, count == 0 ? "missing" : "given twice");
  }
  if (state_.timesTotal != r_.frames)
    return At(state_.framesLine, "frames",
              std::to_string(r_.frames) + " frames, but the frame times cover " + std::to_string(state_.timesTotal));
  return CheckInput();
}

// Every line must end in a line break, the last one too. A file cut short is therefore noticed
// wherever the cut falls: inside a line by the missing break, between two lines by the missing
// 'end'.
bool Reader::Run(std::string_view text, std::string& reason) {
  std::vector<Token> tokens;
  int line = 0;
  bool sawEnd = false;
  while (!text.empty()) {
    ++line;
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      reason = At(line, "", "the file ends inside this line (cut short)");
      return false;
    }
    std::string_view content = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (line == 1) {
      if (content == kFormatLine) continue;
      if (content == kCheckpointFormatLine) {
        state_.checkpointFormat = true;
        continue;
      }
      // Tells a recording of another format from a file that is no recording: "citydash race
      // recording 3" is reported as format 3, and any other first line as not a recording.
      constexpr std::string_view kPrefix = "citydash race recording ";
      reason = content.starts_with(kPrefix)
                   ? At(line, "",
                        "format " + std::string(content.substr(kPrefix.size())) + "; this game reads formats 1 and 2")
                   : At(line, "", "not a race recording (the first line is not '" + std::string(kFormatLine) + "')");
      return false;
    }
    // Tested ahead of 'end' itself, so that a second 'end' line is refused too.
    if (sawEnd) {
      reason = At(line, "", "text after 'end'");
      return false;
    }
    if (content == "end") {
      sawEnd = true;
      if (auto fault = Finish(line)) {
        reason = *fault;
        return false;
      }
      continue;
    }
    // The game version comes first: another version's fields may mean
    // something else, and that is the fault worth naming.
    if (line == 2 && !content.starts_with("game ")) {
      reason = At(line, "game", "missing (it must follow the format line)");
      return false;
    }
    // An input line keeps its raw text, because the script has its own syntax, and so goes past
    // the tokenizer and the field table. The two lists grow together, as CheckInput pairs them by
    // index. A bare "input" with no space after it falls through and is an unknown field.
    if (content.starts_with("input ")) {
      r_.input.emplace_back(content.substr(6));
      r_.inputLines.push_back(line);
      continue;
    }
    std::string why;
    if (!Tokenize(content, tokens, why)) {
      reason = At(line, "", why);
      return false;
    }
    if (tokens.empty() || tokens[0].quoted) {
      reason = At(line, "", tokens.empty() ? "empty line" : "a line starts with a field name");
      return false;
    }
    if (auto fault = Field(line, tokens)) {
      reason = *fault;
      return false;
    }
  }
  // An empty text never enters the loop; without this test it would be reported as cut short.
  if (line == 0) {
    reason = At(1, "", "the file is empty");
    return false;
  }
  if (!sawEnd) {
    reason = At(line + 1, "", "the file ends before its 'end' line (cut short)");
    return false;
  }
  return true;
}

}  // namespace

// Reasons quote the file's own words, and a quoted text may hold any byte.
std::string OneLine(std::string_view text) { return Printable(text); }

// The 64-bit FNV-1a hash, with the product wrapping at 64 bits. The cast matters where char is
// signed: a byte above 127 would be sign-extended and change the upper bits. Recordings store the
// result, so a change here would make the files of every stored run count as changed.
std::uint64_t DataFileHash(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// A checkpoint alone decides between the two formats. The reader is free about the order of most
// fields, but it needs the game line right after the format line, states above the samples that
// use them, and 'end' last.
std::string Format(const RaceRecording& r) {
  Writer w;
  w.Field(r.checkpoint ? kCheckpointFormatLine : kFormatLine).End();
  w.Field("game").Quoted(r.game).End();
  w.Field("level").Number(r.level).End();
  w.Field("start-level").Optional(r.startLevel).End();
  w.Field("scene").Quoted(r.scene).End();
  w.Field("mode").Word(r.mode).End();
  w.Field("autopilot").Number(r.autopilot ? 1 : 0).End();
  w.Field("seed").Number(r.seed).End();
  w.Field("noise").Number(r.noise).End();
  w.Field("screen").Number(r.width).Number(r.height).End();
  w.Field("safe-area").Quoted(r.safeArea).End();
  w.Field("audio").Word(r.audio).End();
  w.Field("ads").Quoted(r.ads).End();
  w.Field("ad-fill").Optional(r.adFill).End();
  w.Field("ad-latency").Optional(r.adLatency).End();
  w.Field("ad-fail").Word(JoinComma(r.adFail)).End();
  w.Field("ad-key").Number(r.adKey ? 1 : 0).End();
  for (const RecordedSetting& s : r.settings) {
    w.Field("setting").Word(s.type).Quoted(s.key);
    // Only text is quoted. Numbers go out bare, as the text already held, because ReadSetting
    // refuses a number in quotes.
    if (s.type == "string") w.Quoted(s.value);
    else w.Word(s.value);
    w.End();
  }
  if (const auto& c = r.checkpoint) {
    w.Field("from-frame").Number(c->fromFrame).Number(c->bootDt).End();
    w.Field("clock").Number(c->time).Number(c->unscaledTime).Number(c->fixedTime).Number(c->accumulator);
    w.Number(c->deltaTime).Number(c->unscaledDeltaTime).Number(c->timeScale).Number(c->fixedDeltaTime).End();
    w.Field("game-state").Number(c->camNumber).Number(c->activeCam ? 1 : 0).Number(c->endingDue ? 1 : 0);
    w.Number(c->mouseSpeed).End();
    for (const auto& [level, seconds] : c->raceTimes) w.Field("race-time").Number(level).Number(seconds).End();
    // The ads' lines are written together or not at all; Finish refuses a file with only some of
    // the required ones.
    if (const auto& a = c->ads) {
      const AdNetworkState& n = a->network;
      w.Field("ad-network").Hex(n.random).Number(n.initCount).Word(WordOf(kLoads, n.interstitial));
      w.Word(WordOf(kLoads, n.rewarded)).Word(WordOf(kBanners, n.banner)).Number(n.bannerLoading ? 1 : 0);
      w.Number(n.asked ? 1 : 0).Number(n.paused ? 1 : 0).End();
      w.Field("ad-screen").Word(WordOf(kScreens, n.screen)).Number(n.shownFor).Number(n.rewardEarned ? 1 : 0);
      w.Number(n.pauseRaised ? 1 : 0).End();
      for (const AdNetworkState::Pending& p : n.pending) {
        w.Field("ad-answer").Word(WordOf(kAnswers, p.answer)).Number(p.frames);
        // Has to match ReadAdAnswer, which expects a position after this answer alone. The
        // position is wrapped because the rows of kBanners hold optionals.
        if (p.answer == AdNetworkState::Answer::BannerLoad) w.Word(WordOf(kBanners, std::optional(p.position)));
        w.End();
      }
      w.Field("ad-module").Number(a->sinceInterstitial).Number(a->interstitialTimer);
      w.Number(a->rewardEarned ? 1 : 0).Word(QueuedWords(a->queued)).End();
    }
  }
  for (const RecordedDataFile& d : r.dataFiles) w.Field("data").Quoted(d.path).Hex(d.hash).End();
  w.Field("frames").Number(r.frames).End();
  for (const FrameTimes& t : r.frameTimes) w.Field("times").Number(t.count).Number(t.dt).End();
  // Word puts one space after the name, which gives just the "input " that Run strips again, so
  // the text comes back unchanged. A line break inside it would split the field in two.
  for (const std::string& line : r.input) w.Field("input").Word(line).End();
  w.Field("outcome").Quoted(r.outcome.result).Number(r.outcome.raceSeconds).Number(r.outcome.nextLevel).End();
  w.Field("track").Number(r.track.dt).End();
  for (const std::string& state : r.track.states) w.Field("state").Quoted(state).End();
  // One column for each float of a sample, living across the loop so that a value is compared with
  // the one a row above. The state index is an int and is written directly, between the seventh
  // column and the eighth.
  SampleColumn columns[8];
  for (const GhostSample& s : r.track.samples) {
    w.Field("sample");
    const float floats[7] = {s.position.x, s.position.y, s.position.z, s.rotation.x,
                             s.rotation.y, s.rotation.z, s.rotation.w};
    for (int i = 0; i < 7; ++i) columns[i].Append(w.text(), floats[i]);
    w.Number(s.state);
    columns[7].Append(w.text(), s.normalizedTime);
    w.End();
  }
  w.Field("end").End();
  return w.Take();
}

// The recording is filled in place but handed out only when the whole text has passed.
std::optional<RaceRecording> Parse(std::string_view text, const std::string& shownFile, std::string& reason,
                                   GameVersions versions) {
  RaceRecording r;
  reason.clear();
  if (!Reader(shownFile, r, versions).Run(text, reason)) {
    // Made printable at this one way out, so that the code above can quote the file's words as
    // they are.
    reason = OneLine(reason);
    return std::nullopt;
  }
  return r;
}

std::optional<RaceRecording> Read(const std::string& path, std::string& reason, GameVersions versions) {
  std::string text;
  if (!DataFile::Read(path, text, reason)) {
    // Only a failed file read needs the path put before its reason; Parse's reasons name the file
    // already.
    reason = path + ": " + reason;
    return std::nullopt;
  }
  return Parse(text, path, reason, versions);
}

// The whole text is built in memory before ReplaceFile gets it, along with a separate temporary
// path. Any result other than Failed counts as written.
bool Write(const RaceRecording& recording, const std::string& path, std::string& reason) {
  return ReplaceFile(path, DataFolder::TempPath(path), Format(recording), DataFolder::kFileMode, reason) !=
         ReplaceResult::Failed;
}

// The settings store's file: its header line, one "TYPE "KEY" VALUE" line an
// entry, then "end" (platform/core/Settings.cpp).
constexpr std::string_view kSettingsHeader = "citydash settings 1";

// All or nothing: a line that does not fit gives an empty list, so an empty result may mean a
// faulty text as well as a store without entries. The text needs its header first and 'end' last,
// and every line closed by a line break.
std::vector<RecordedSetting> ReadSettingsText(std::string_view text) {
  std::vector<RecordedSetting> out;
  std::vector<Token> tokens;
  bool sawHeader = false;
  bool sawEnd = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos || sawEnd) return {};
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (!sawHeader) {
      if (line != kSettingsHeader) return {};
      sawHeader = true;
      continue;
    }
    if (line == "end") {
      sawEnd = true;
      continue;
    }
    std::string why;
    if (!Tokenize(line, tokens, why) || tokens.size() != 3 || tokens[0].quoted || !tokens[1].quoted) return {};
    RecordedSetting s{tokens[0].text, tokens[1].text, tokens[2].text};
    float f = 0;
    int i = 0;
    // The parsed numbers are thrown away. Parsing only proves that the text is a number of its
    // type, and the entry keeps the store's own spelling.
    bool ok = (s.type == "string" && tokens[2].quoted) || (s.type == "float" && ParseNumber(tokens[2], f)) ||
              (s.type == "int" && ParseNumber(tokens[2], i));
    // The store keeps nan and inf as it was given them.
    if (!ok && s.type == "float") ok = ParseAnyFloat(tokens[2], f);
    if (!ok) return {};
    out.push_back(std::move(s));
  }
  return sawEnd ? out : std::vector<RecordedSetting>{};
}

// Writes the form ReadSettingsText takes: a string setting volume with the text a b becomes:
// string "volume" "a b". A number goes out as the text held, with no check here, so the caller
// must supply a valid one.
std::string SettingsText(const std::vector<RecordedSetting>& settings) {
  std::string out(kSettingsHeader);
  out += '\n';
  for (const RecordedSetting& s : settings) {
    out += s.type;
    out += ' ';
    AppendQuoted(out, s.key);
    out += ' ';
    if (s.type == "string") AppendQuoted(out, s.value);
    else out += s.value;
    out += '\n';
  }
  out += "end\n";
  return out;
}

// An empty dataDir stands for the settings store's folder; "/tmp/x" gives "/tmp/x/replays".
std::string ReplayFolder(const std::string& dataDir) {
  return (dataDir.empty() ? Settings::Folder() : dataDir) + "/replays";
}

// One fixed name per level, so a level has a single best recording: level 3 gives "best-level3"
// and the suffix, in the replay folder.
std::string BestRecordingPath(const std::string& dataDir, int level) {
  return ReplayFolder(dataDir) + "/best-level" + std::to_string(level) + std::string(kFileSuffix);
}

namespace {

// Only files the engine has read already are compared: opening a path the
// recording names would be the file choosing what the game reads.
bool SameLevelData(const RaceRecording& recording, const std::string& shownFile, std::string& reason) {
  namespace fs = std::filesystem;
  // Points into the recording's own list, which stays unchanged while the map is in use. Of two
  // entries with the same path, emplace keeps the first.
  std::map<std::string, const RecordedDataFile*, std::less<>> byPath;
  for (const RecordedDataFile& file : recording.dataFiles) byPath.emplace(file.path, &file);
  const fs::path root = AssetCache::Root();
  // The call belongs after the level's files have been resolved, since a recorded file not yet in
  // this list is passed over.
  for (const std::string& full : DataFile::FilesResolved()) {
    // The engine's paths are full, while the lookup is by path relative to the asset root, with
    // forward slashes: ROOT/levels/a.json is looked up as "levels/a.json". Files the recording
    // does not name are skipped below.
    auto it = byPath.find(fs::path(full).lexically_relative(root).generic_string());
    if (it == byPath.end()) continue;
    std::string text, why;
    // A file that can no longer be read is hashed as an empty text, so it counts as changed unless
    // it was recorded with that hash.
    if (!DataFile::Read(full, text, why)) text.clear();
    if (DataFileHash(text) != it->second->hash) {
      reason = shownFile + ":" + std::to_string(it->second->line) + ": field 'data': '" + it->second->path +
               "' changed since this run: the level is not the one it was raced on";
      return false;
    }
  }
  return true;
}

}  // namespace

// Comes back empty with an empty reason when the level has no recording yet, which GhostSystem
// passes over in silence; a reason given here ends up in its warning.
std::optional<GhostTrack> LoadBestGhost(const std::string& dataDir, int level, std::string& reason) {
  reason.clear();
  const std::string path = BestRecordingPath(dataDir, level);
  struct stat st {};
  // Only a file that does not exist counts as having no best run. After any other error the read
  // below goes ahead and supplies the reason.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
  // Recordings of other game versions are welcome here, as a ghost follows stored positions and
  // simulates nothing. What has to match is the level itself, which the next check compares.
  std::optional<RaceRecording> recording = Read(path, reason, GameVersions::Any);
  if (!recording) return std::nullopt;
  if (!SameLevelData(*recording, path, reason)) return std::nullopt;
  return std::move(recording->track);
}

}  // namespace cd::replay
