/*
 * Checks that a race recording survives the trip to text and back, and that damaged text is
 * refused with a reason naming the fault. One sample recording feeds the tests: its text is parsed
 * and compared, or a line of it is swapped before parsing. A checkpoint, with or without the ads'
 * state, adds optional lines to that text. The last two tests go through real files in temporary
 * folders, where a best run's ghost is accepted in a case that a full read refuses. Many expected
 * line numbers follow from the sample, so a line added to it shifts them.
 */
#include "replay/RaceRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/DataFile.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TestWorld.h"

namespace cd::replay {
namespace {

// Holds values that text loses easily: floats without a short decimal form, quotes, a line break,
// a control character. `adLatency` is left unset, so the round trip also covers an absent value.
RaceRecording Sample() {
  RaceRecording r;
  r.game = CurrentGame();
  r.level = 3;
  r.startLevel = 3;
  r.scene = "2";
  r.mode = "window";
  r.autopilot = true;
  // The largest 64-bit value, 2^64 - 1: a signed integer cannot hold it and a double would round
  // it.
  r.seed = 18446744073709551615ull;
  r.noise = 0.3f;
  r.width = 800;
  r.height = 600;
  r.safeArea = "0,40,800,560";
  r.audio = "off";
  r.ads = "simulated";
  r.adFill = 0.25f;
  r.adFail = {"load", "show"};
  r.adKey = true;
  r.settings = {{"float", "AudioVolume", "0.1"}, {"string", "odd \"key\"\n", "tab\there \x01"}, {"int", "x", "-7"}};
  // The last member is the line an entry was read from. It is 0 here, and Parse fills it in.
  r.dataFiles = {{"build.yaml", 0x0123456789abcdefull, 0}, {"scenes/2.yaml", 42, 0}};
  r.frames = 5;
  // Runs of frames with the same step: 3 of 1/60 s, then 2 of 0.1 s. The counts must add up to
  // `frames`, here 5, or Parse refuses the text.
  r.frameTimes = {{3, 1.0f / 60.0f}, {2, 0.1f}};
  r.input = {"frame 2 down 640 360", "frame 3 move 650.5 360", "# frame 4 key (none) down"};
  r.outcome = {"YOU WIN", 31.216666666666665, 4};
  r.track.dt = 1.0f / 60.0f;
  r.track.states = {"Run", "Jump"};
  // The state is an index into `states`, or -1 for none. With two states, an index of 2 is
  // refused.
  r.track.samples = {{{1.5f, 2, 3.1f}, {0, 0.7071068f, 0, 0.7071068f}, 0, 0.25f},
                     {{1e-7f, -2, 300}, {0, 0, 0, 1}, -1, 0}};
  return r;
}

TEST(RaceRecording, FormatReadsBackAsTheSameRecording) {
  RaceRecording in = Sample();
  std::string reason;
  std::optional<RaceRecording> out = Parse(Format(in), "r.cdreplay", reason);
  ASSERT_TRUE(out) << reason;
  EXPECT_EQ(out->game, in.game);
  EXPECT_EQ(out->level, 3);
  EXPECT_EQ(out->startLevel, 3);
  EXPECT_EQ(out->scene, "2");
  EXPECT_EQ(out->mode, "window");
  EXPECT_TRUE(out->autopilot);
  EXPECT_EQ(out->seed, in.seed);
  EXPECT_EQ(out->noise, in.noise);
  EXPECT_EQ(out->width, 800);
  EXPECT_EQ(out->safeArea, in.safeArea);
  EXPECT_EQ(out->audio, "off");
  EXPECT_EQ(out->ads, "simulated");
  EXPECT_EQ(out->adFill, 0.25f);
  // Unset in the sample, so it must come back empty and not as a latency of zero.
  EXPECT_FALSE(out->adLatency);
  EXPECT_EQ(out->adFail, in.adFail);
  EXPECT_TRUE(out->adKey);
  ASSERT_EQ(out->settings.size(), 3u);
  EXPECT_EQ(out->settings[1].key, in.settings[1].key);
  EXPECT_EQ(out->settings[1].value, in.settings[1].value);
  EXPECT_EQ(out->settings[2].value, "-7");
  ASSERT_EQ(out->dataFiles.size(), 2u);
  EXPECT_EQ(out->dataFiles[0].hash, 0x0123456789abcdefull);
  EXPECT_EQ(out->dataFiles[1].line, 22);
  EXPECT_EQ(out->frames, 5);
  ASSERT_EQ(out->frameTimes.size(), 2u);
  EXPECT_EQ(out->frameTimes[0].dt, 1.0f / 60.0f);
  EXPECT_EQ(out->input, in.input);
  EXPECT_EQ(out->outcome.result, "YOU WIN");
  EXPECT_EQ(out->outcome.raceSeconds, in.outcome.raceSeconds);
  EXPECT_EQ(out->outcome.nextLevel, 4);
  EXPECT_EQ(out->track.states, in.track.states);
  ASSERT_EQ(out->track.samples.size(), 2u);
  // Exact bits: a ghost drawn from a reread file sits where the hero was.
  EXPECT_EQ(out->track.samples[0].rotation.y, 0.7071068f);
  EXPECT_EQ(out->track.samples[1].position.x, 1e-7f);
  EXPECT_EQ(out->track.samples[1].state, -1);
  // Formatting the parsed copy again covers what is not compared above, such as the height and the
  // types of the settings.
  EXPECT_EQ(Format(*out), Format(in));
}

// A checkpoint turns the text into format 2. The clock values are compared for equality, not
// within a tolerance, so the text must carry enough digits to restore them.
TEST(RaceRecording, ACheckpointReadsBackWithTheExactClock) {
  RaceRecording in = Sample();
  Checkpoint c;
  c.fromFrame = 1901;
  c.bootDt = 1.0f / 60.0f;
  c.time = 31.683333333333;
  c.unscaledTime = 31.7;
  c.fixedTime = 31.68;
  // A hexadecimal literal fixes the exact bits, about 0.016669, a little more than one step of
  // 1/60 s.
  c.accumulator = 0x1.111adap-6;
  c.deltaTime = 0.0f;
  c.unscaledDeltaTime = 1.0f / 60.0f;
  // A stopped game clock: with a time scale of 0 the scaled step is 0, while the unscaled one goes
  // on at 1/60 s.
  c.timeScale = 0.0f;
  c.camNumber = 2;
  c.activeCam = true;
  c.endingDue = false;
  c.mouseSpeed = 0.75f;
  c.raceTimes = {{1, 27.083334f}, {3, 40.3f}};
  in.checkpoint = c;
  const std::string text = Format(in);
  EXPECT_EQ(text.rfind("citydash race recording 2\n", 0), 0u);
  std::string reason;
  std::optional<RaceRecording> out = Parse(text, "r.cdreplay", reason);
  ASSERT_TRUE(out) << reason;
  ASSERT_TRUE(out->checkpoint);
  EXPECT_EQ(out->checkpoint->fromFrame, 1901);
  EXPECT_EQ(out->checkpoint->accumulator, c.accumulator);
  EXPECT_EQ(out->checkpoint->time, c.time);
  EXPECT_EQ(out->checkpoint->raceTimes, c.raceTimes);
  EXPECT_TRUE(out->checkpoint->activeCam);
  EXPECT_FALSE(out->checkpoint->ads) << "a checkpoint of before the ads were kept";
  // Equal text also covers the checkpoint fields that have no check of their own here, such as
  // `fixedTime` and `camNumber`.
  EXPECT_EQ(Format(*out), text);
  // Without one, the file stays format 1, which every earlier game wrote.
  EXPECT_EQ(Format(Sample()).rfind("citydash race recording 1\n", 0), 0u);
}

// The ads' state at a load with answers on their way and an ad on screen.
Modules::Advertising::AdsCheckpoint AdsInFlight() {
  using cd::AdNetworkState;
  Modules::Advertising::AdsCheckpoint a;
  AdNetworkState& n = a.network;
  // Must not be 0, a state that Parse refuses for these draws.
  n.random = 0x9e3779b97f4a7c15ULL;
  n.initCount = 1;
  n.interstitial = AdNetworkState::Load::Loading;
  n.rewarded = AdNetworkState::Load::Ready;
  n.banner = cd::BannerPosition::Bottom;
  n.asked = true;
  n.screen = AdNetworkState::Screen::Interstitial;
  n.shownFor = 1.0f / 60.0f;
  // An answer and the number of frames until it comes, which Parse accepts from 1 to 3600. A
  // banner's load also needs the position it is for.
  n.pending = {{AdNetworkState::Answer::InterstitialLoad, 29},
               {AdNetworkState::Answer::BannerLoad, 3, cd::BannerPosition::Top},
               {AdNetworkState::Answer::RewardedRetry, 600}};
  // 0x1.fap+4 is 1.9765625 x 16 = 31.625, which binary and decimal both hold exactly.
  a.sinceInterstitial = 0x1.fap+4;
  a.interstitialTimer = 30;
  // Events by number, in the order they wait: 7 is written as interstitial-opened, 5 as
  // rewarded-available.
  a.queued = {7, 5};
  return a;
}

// Apart from its first frame and the ads, the checkpoint keeps its defaults. The emplace has to
// come first, since the sample has no checkpoint to write into.
RaceRecording WithAdsInFlight() {
  RaceRecording r = Sample();
  r.checkpoint.emplace();
  r.checkpoint->fromFrame = 1901;
  r.checkpoint->ads = AdsInFlight();
  return r;
}

TEST(RaceRecording, ACheckpointKeepsTheAdsInFlightExactly) {
  const std::string text = Format(WithAdsInFlight());
  // These lines must stand together and in this order. Of the three flags that close the
  // ad-network line, the middle one is `asked`, the one AdsInFlight sets.
  EXPECT_NE(text.find("\nad-network 9e3779b97f4a7c15 1 loading ready bottom 0 1 0\n"
                      "ad-screen interstitial 0.016666668 0 0\n"
                      "ad-answer interstitial-load 29\nad-answer banner-load 3 top\nad-answer rewarded-retry 600\n"
                      "ad-module 31.625 30 0 interstitial-opened,rewarded-available\n"),
            std::string::npos)
      << text;
  std::string reason;
  std::optional<RaceRecording> out = Parse(text, "r.cdreplay", reason);
  ASSERT_TRUE(out) << reason;
  ASSERT_TRUE(out->checkpoint && out->checkpoint->ads);
  EXPECT_EQ(*out->checkpoint->ads, AdsInFlight());
}

// Each case spoils the ad lines in one place and leaves the other lines as they were, so the
// refusal can be traced to that edit.
TEST(RaceRecording, BadAdsFieldsOfACheckpointAreRefusedWithTheLineAndField) {
  const std::string good = Format(WithAdsInFlight());
  // Works on a copy of `good`: the first line starting with `from` becomes `to`, and an empty `to`
  // drops the line.
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find("\n" + from);
    EXPECT_NE(at, std::string::npos) << from;
    // The length takes in the line's own newline. With the newline before the line at 10 and its
    // own at 15, the 5 characters from 11 to 15 are replaced.
    text.replace(at + 1, text.find('\n', at + 1) - at, to.empty() ? "" : to + "\n");
    return text;
  };
  auto line = [&](const std::string& prefix) {
    const std::size_t at = good.find("\n" + prefix);
    // The count leaves out the newline at `at` itself, hence the 2: one for that newline, one
    // because lines are numbered from 1. A prefix on the second line has no newline counted and
    // gives 2.
    return "r:" + std::to_string(2 + std::count(good.begin(), good.begin() + static_cast<long>(at), '\n')) + ": ";
  };
  const std::string network = line("ad-network "), answer = line("ad-answer "), module = line("ad-module ");
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"a generator stuck at 0", edited("ad-network ", "ad-network 0000000000000000 1 none none none 0 0 0"),
       network + "field 'ad-network': bad fill draws' state '0000000000000000'"},
      {"an unknown load state", edited("ad-network ", "ad-network 9e3779b97f4a7c15 1 loaded none none 0 0 0"),
       network + "field 'ad-network': expected the interstitial (none, loading, ready), found 'loaded'"},
      {"an answer due in no time", edited("ad-answer ", "ad-answer interstitial-load 0"),
       answer + "field 'ad-answer': an answer comes in 1 to 3600 frames"},
      {"an unknown answer", edited("ad-answer ", "ad-answer interstitial-shown 3"),
       answer + "field 'ad-answer': expected the answer ("},
      {"a banner loading nowhere", edited("ad-answer ", "ad-answer banner-load 3"),
       answer + "field 'ad-answer': expected the banner's position"},
      {"an unknown event waiting", edited("ad-module ", "ad-module 1 30 0 interstitial-opened,paid"),
       module + "field 'ad-module': unknown event 'paid' waiting"},
      {"a time that is not a number", edited("ad-module ", "ad-module nan 30 0 -"),
       module + "field 'ad-module': bad number 'nan' for the seconds since the last interstitial"},
      // The ads' lines came later than the rest of the checkpoint: all or none.
      {"ads without their screen", edited("ad-screen ", ""), "field 'ad-screen': missing"},
      {"ads twice", edited("ad-module ", "ad-module 1 30 0 -\nad-module 1 30 0 -"), "field 'ad-module': given twice"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(Parse(c.text, "r", reason)) << c.what;
    // Searched for anywhere in the reason, because the messages for a missing and a repeated ad
    // line are given above without their line number.
    EXPECT_NE(reason.find(c.message), std::string::npos) << c.what << ": " << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << c.what;
  }
}

// Columns that hold their value reuse its text: each line must still show its
// own sample's values, a change of sign of zero included.
TEST(RaceRecording, EachSampleLineShowsItsOwnValues) {
  RaceRecording in = Sample();
  // The first x is 0 and the second -0. These compare equal as floats, so reuse decided by ==
  // would write 0 again and drop the sign. The y holds through all three samples, while z, state
  // and time change at different lines.
  in.track.samples = {{{0, 0.1f, 5}, {0, 0, 0, 1}, 0, 0.5f},
                      {{-0.0f, 0.1f, 5.25f}, {0, 0, 0, 1}, 0, 0.5f},
                      {{0, 0.1f, 5.25f}, {0, 0.5f, 0, 1}, 1, 0.75f}};
  const std::string text = Format(in);
  std::vector<std::string> lines;
  // The newline that ends one sample line also starts the match for the next, so the search
  // resumes right after the last match and not past the line's end.
  for (std::size_t at = text.find("\nsample "); at != std::string::npos; at = text.find("\nsample ", at + 1)) {
    lines.push_back(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"sample 0 0.1 5 0 0 0 1 0 0.5", "sample -0 0.1 5.25 0 0 0 1 0 0.5",
                                             "sample 0 0.1 5.25 0 0.5 0 1 1 0.75"}));
  std::string reason;
  std::optional<RaceRecording> out = Parse(text, "r.cdreplay", reason);
  ASSERT_TRUE(out) << reason;
  ASSERT_EQ(out->track.samples.size(), 3u);
  // The sign bit is read directly, since -0.0f == 0.0f is true and a plain comparison would not
  // notice a lost sign.
  EXPECT_TRUE(std::signbit(out->track.samples[1].position.x));
  EXPECT_FALSE(std::signbit(out->track.samples[2].position.x));
}

// Edits the sample's text: the first line starting with `from` becomes `to`
// ("" drops it).
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = Format(Sample());
  // The newline in front ties the match to the start of a line. It also puts the first line out of
  // reach, so the cases with another format number build that line by hand.
  std::size_t at = text.find("\n" + from);
  EXPECT_NE(at, std::string::npos) << from;
  std::size_t end = text.find('\n', at + 1);
  // The line goes together with its newline, so a `to` with a line break in it adds a line and
  // moves the later ones down.
  text.replace(at + 1, end - at, to.empty() ? "" : to + "\n");
  return text;
}

TEST(RaceRecording, BadFilesAreRefusedWithTheLineAndField) {
  const std::string good = Format(Sample());
  // The text ends with a newline, so the count is also the number of the 'end' line: 35 for this
  // sample, with its two track samples on 33 and 34.
  const std::size_t lines = static_cast<std::size_t>(std::count(good.begin(), good.end(), '\n'));
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "r:1: the file is empty"},
      {"not a recording", "hello\n", "r:1: not a race recording"},
      {"another format", "citydash race recording 3\n" + good.substr(good.find('\n') + 1), "r:1: format 3; this"},
      // A checkpoint makes format 2, and format 2 needs all of it.
      {"a checkpoint in format 1", Edited("ad-key ", "ad-key 1\nfrom-frame 100 0.0166666675"),
       "r:18: field 'from-frame': a format 1 recording has no checkpoint"},
      {"format 2 without its clock",
       "citydash race recording 2\n" +
           Edited("ad-key ", "ad-key 1\nfrom-frame 100 0.0166666675\ngame-state 1 0 0 0.5").substr(good.find('\n') + 1),
       "r:" + std::to_string(lines + 2) + ": field 'clock': missing"},
      {"another version", Edited("game ", "game \"0.0.1 (commit abc)\""),
       "r:2: field 'game': recorded by citydash 0.0.1 (commit abc); this is citydash " + CurrentGame()},
      {"no version", Edited("game ", ""), "r:2: field 'game': missing"},
      {"cut inside a line", good.substr(0, good.find("sample ") + 12),
       "r:" + std::to_string(lines - 2) + ": the file ends inside this line"},
      {"cut at a line", good.substr(0, good.find("sample ")),
       "r:" + std::to_string(lines - 2) + ": the file ends before its 'end' line"},
      {"bad number", Edited("level ", "level 3x"), "r:3: field 'level': bad number '3x' for the level number"},
      {"missing field", Edited("outcome ", ""), "r:" + std::to_string(lines - 1) + ": field 'outcome': missing"},
      {"twice", Edited("noise ", "seed 1"), "r:9: field 'seed': given twice (first on line 8)"},
      {"unknown field", Edited("noise ", "nosie 0.3"), "r:9: unknown field 'nosie'"},
      {"extra word", Edited("screen ", "screen 800 600 32"), "r:10: field 'screen': unexpected '32'"},
      {"bad hash", Edited("data \"build", "data \"build.yaml\" 12"), "r:21: field 'data': bad hash '12'"},
      {"frames off", Edited("frames ", "frames 6"), "r:23: field 'frames': 6 frames, but the frame times cover 5"},
      {"bad input", Edited("input frame 3", "input frame 3 mvoe 650 360"), "r:27:15: unknown verb 'mvoe'"},
      {"bad state", Edited("sample 1.5", "sample 1 2 3 0 0 0 1 2 0"), "r:33: field 'sample': state index 2 of 2"},
      {"unterminated", Edited("scene ", "scene \"2"), "r:5: unterminated quoted text"},
      // A quoted word may hold a line break; the reason stays one line.
      {"broken word", Edited("mode ", "mode \"a\\nb\""),
       "r:6: field 'mode': expected headless, offscreen or "
       "window, found 'a\\nb'"},
      {"after end", good + "more\n", "r:" + std::to_string(lines + 1) + ": text after 'end'"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(Parse(c.text, "r", reason)) << c.what;
    // rfind with position 0 can match at the very start and nowhere else, so the reason must begin
    // with the message, though more may follow.
    EXPECT_EQ(reason.rfind(c.message, 0), 0u) << c.what << ": " << reason;
    // Holds for the quoted word with a line break too: the reason has to show the break escaped.
    EXPECT_EQ(reason.find('\n'), std::string::npos) << c.what;
  }
}

// Walks through three results: no file gives no ghost and an empty reason, a good file gives the
// track, and a damaged file gives no ghost and a reason. The empty reason is what tells a missing
// best run from a broken one.
TEST(RaceRecording, BestGhostComesFromTheBestFileOnly) {
  test::TempAssets data;
  // Filled beforehand to show that the call clears an old reason.
  std::string reason = "stale";
  EXPECT_FALSE(LoadBestGhost(data.dir(), 2, reason));
  EXPECT_EQ(reason, "") << "no best run yet is not a fault";

  std::filesystem::create_directories(ReplayFolder(data.dir()));
  // The sample says level 3 but is stored as the best run of level 2: the path decides which
  // recording is loaded.
  ASSERT_TRUE(Write(Sample(), BestRecordingPath(data.dir(), 2), reason)) << reason;
  std::optional<GhostTrack> ghost = LoadBestGhost(data.dir(), 2, reason);
  ASSERT_TRUE(ghost) << reason;
  EXPECT_EQ(ghost->samples.size(), 2u);
  EXPECT_EQ(ghost->states, Sample().track.states);
  // The write leaves the finished file only, no temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ReplayFolder(data.dir())), {}), 1);

  // The track itself stays whole here, yet text after 'end' is enough to refuse the file.
  std::ofstream(BestRecordingPath(data.dir(), 2), std::ios::app) << "more\n";
  EXPECT_FALSE(LoadBestGhost(data.dir(), 2, reason));
  EXPECT_NE(reason.find("best-level2.cdreplay:"), std::string::npos) << reason;
  EXPECT_NE(reason.find("text after 'end'"), std::string::npos) << reason;
}

// Shows that the ghost's check rests on the contents of the level's data when the game version
// differs, whereas Read insists on the version.
TEST(RaceRecording, ABestRunOfAnotherVersionIsAGhostWhileTheLevelItRanOnIsUnchanged) {
  test::TempAssets assets;
  // Two separate folders: `assets` holds the level's data, `data` the recordings.
  test::TempAssets data;
  test::TestWorld world{"Test", assets.dir()};
  // The same text is hashed for the recording below, so the two literals must stay identical down
  // to the line break.
  assets.Write("scenes/2.yaml", "objects: []\n");
  std::string full, reason;
  ASSERT_TRUE(DataFile::Resolve(assets.dir(), "scenes/2.yaml", full, reason)) << reason;  // the level as loaded

  RaceRecording older = Sample();
  older.game = "0.0.1 (commit 0123456789ab)";
  // A file this run has not read is no business of the ghost's.
  older.dataFiles = {{"scenes/2.yaml", DataFileHash("objects: []\n"), 0}, {"scenes/Other.yaml", 1, 0}};
  std::filesystem::create_directories(ReplayFolder(data.dir()));
  ASSERT_TRUE(Write(older, BestRecordingPath(data.dir(), 2), reason)) << reason;
  // The version differs, but the stored hash matches the level's text, and the wrong hash of
  // scenes/Other.yaml does not count.
  EXPECT_TRUE(LoadBestGhost(data.dir(), 2, reason)) << reason;
  EXPECT_FALSE(Read(BestRecordingPath(data.dir(), 2), reason)) << "a replay still takes its own version only";

  // The recording is left as it was. What changes is the level, whose new text no longer gives the
  // stored hash, and the reason must name that data file.
  assets.Write("scenes/2.yaml", "objects: [{name: Moved}]\n");
  EXPECT_FALSE(LoadBestGhost(data.dir(), 2, reason));
  EXPECT_NE(reason.find("best-level2.cdreplay:"), std::string::npos) << reason;
  EXPECT_NE(reason.find("field 'data': 'scenes/2.yaml' changed since this run"), std::string::npos) << reason;
}

}  // namespace
}  // namespace cd::replay
