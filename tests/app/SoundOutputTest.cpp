// The game's sound as a player hears it: the real binary races level 1 with
// SDL's file-writing audio driver, and the file is read back. Sound is fed in
// game time, so a frame of the trace maps to a sample of the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "tests/support/TempAssets.h"

namespace {

constexpr double kRate = 22050.0;
constexpr double kFrame = 1.0 / 60.0;

struct Recording {
  std::vector<std::int16_t> samples;
  std::string trace;
  std::string report;  // what the game printed
};

Recording Race(const std::string& dir) {
  std::string out = dir + "/sound.raw";
  std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE='" + out + "' '" +
                        CITYDASH_BINARY + "' --headless --autoplay --audio on --quiet --data-dir '" + dir +
                        "' --trace '" + dir + "/trace.jsonl' >'" + dir + "/report.txt' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Recording run;
  std::ifstream raw(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  run.samples.resize(bytes.size() / 2);
  std::copy_n(bytes.data(), run.samples.size() * 2, reinterpret_cast<char*>(run.samples.data()));
  std::ifstream trace(dir + "/trace.jsonl");
  run.trace.assign((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  std::ifstream report(dir + "/report.txt");
  run.report.assign((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
  return run;
}

// The frame of the first line of the trace that contains `text`.
std::optional<long long> FrameOf(const std::string& trace, const std::string& text) {
  std::size_t at = trace.find(text);
  if (at == std::string::npos) return std::nullopt;
  std::size_t line = trace.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  return std::stoll(trace.substr(line + 5));  // {"f":N,...
}

int Peak(const std::vector<std::int16_t>& s, double fromSeconds, double toSeconds) {
  auto from = static_cast<std::size_t>(std::max(0.0, fromSeconds * kRate));
  auto to = std::min(s.size(), static_cast<std::size_t>(toSeconds * kRate));
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

TEST(SoundOutput, AJumpSoundsWhereTheTraceSaysAndMuteIsSilence) {
  cd::test::TempAssets loud;
  Recording run = Race(loud.dir());
  ASSERT_NE(run.report.find("YOU WIN"), std::string::npos) << run.report;
  auto jump = FrameOf(run.trace, R"("ev":"trigger","obj":"Hero","param":"Jump")");
  ASSERT_TRUE(jump) << "the hero never jumped";
  // The output covers the whole run, frame for frame; the device may add a
  // little silence at the end while it closes.
  auto frames = FrameOf(run.trace.substr(run.trace.rfind("\n{")), "{");
  ASSERT_TRUE(frames);
  const double covered = *frames * kFrame * kRate;
  auto coversTheRun = [&](const Recording& r) {
    auto n = static_cast<double>(r.samples.size());
    return n >= covered - 1024 && n <= covered + 2 * kRate;
  };
  EXPECT_TRUE(coversTheRun(run)) << run.samples.size() << " samples for " << *frames << " frames";
  // Just before the jump only footsteps sound; the jump itself is louder.
  double at = (*jump - 1) * kFrame;
  int steps = Peak(run.samples, at - 1.0, at - 0.1);
  int takeOff = Peak(run.samples, at, at + 0.25);
  EXPECT_GT(steps, 1000) << "footsteps are heard while running";
  EXPECT_GT(takeOff, steps) << "the jump rises over the footsteps";

  cd::test::TempAssets quiet;
  cd::Settings::SetFolder(quiet.dir());
  cd::Settings::SetInt("AudioMute", 1);
  ASSERT_TRUE(cd::Settings::Save());
  cd::Settings::SetFolder("");
  Recording muted = Race(quiet.dir());
  EXPECT_TRUE(coversTheRun(muted)) << "muted, the output still runs in step with the game";
  EXPECT_EQ(Peak(muted.samples, 0, 1e9), 0);
}

}  // namespace
