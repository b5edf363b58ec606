#pragma once
// A race recording: everything that decides a run of the game from its first
// frame (or from its level's load, with a Checkpoint) to the frame its race
// result appeared (options, settings, the hash of
// every data file, the frame times and the input), what the run gave (the
// outcome and the hero's track), in a line-based text file that
// docs/replays.md describes. Replaying the input on the same data, with the
// same options and frame times, gives the same run frame for frame.
//
// Reading checks the format and the game version, and reports the first
// fault as "FILE:LINE: field 'NAME': reason" (the line of the field, or of
// the end of the file for a missing one).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/AdsCheckpoint.h"
#include "replay/GameVersion.h"
#include "replay/GhostTrack.h"

namespace cd::replay {

/// The first line of a recording that holds its session from the first frame;
/// readers refuse any format they do not know.
inline constexpr std::string_view kFormatLine = "citydash race recording 1";
/// The first line of a recording that starts at its level's load (a checkpoint).
inline constexpr std::string_view kCheckpointFormatLine = "citydash race recording 2";
inline constexpr std::string_view kFileSuffix = ".cdreplay";

/// One entry of the settings store as the run found it at its start, in the
/// store's own file syntax (type float, int or string; value as written there).
struct RecordedSetting {
  std::string type;
  std::string key;
  std::string value;  // a number's text, or a string's unquoted bytes
};

/// A data file the run's scenes were made from, relative to the assets folder.
struct RecordedDataFile {
  std::string path;
  std::uint64_t hash = 0;  // DataFileHash of its bytes
  int line = 0;            // where it was read from (0 when made in memory)
};

/// `count` frames in a row of `dt` seconds each.
struct FrameTimes {
  long long count = 0;
  float dt = 0.0f;
};

struct RecordedOutcome {
  std::string result;  // the result panel's text, "YOU WIN" or "YOU LOSE"
  double raceSeconds = 0.0;
  int nextLevel = 0;
};

/// What a race takes over from the session at its level's load, when the
/// recording starts there rather than at the session's first frame: the
/// session's clock at the end of the frame the level scene loaded in, and
/// the game state and the ads' state that outlive loads. Everything else a
/// race meets at its load is either made by the load or was idle
/// (docs/replays.md).
struct Checkpoint {
  long long fromFrame = 0;  // the session's frame count at that point
  float bootDt = 0.0f;      // the session's first frame time: a replay boots on it
  double time = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double accumulator = 0.0;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  // GameManager's state.
  int camNumber = 0;
  bool activeCam = false;
  bool endingDue = false;
  float mouseSpeed = 0.5f;
  std::vector<std::pair<int, float>> raceTimes;  // level, seconds
  /// What the ads carried across the load; none in a recording made before
  /// they were kept, or when the ads were at rest but could not tell their
  /// state: a replay then answers its network's start at once.
  std::optional<Modules::Advertising::AdsCheckpoint> ads;
};

struct RaceRecording {
  /// The game that made it: "VERSION (commit COMMIT)", as --version prints.
  std::string game;
  /// The level the recorded race was run at.
  int level = 1;
  int levelLine = 0;  // where it was read from (0 when made in memory)

  // How the session started (the command line's choices).
  std::optional<int> startLevel;  // --level, if given
  std::string scene;              // --scene, "" for the build list's start
  std::string mode = "headless";  // headless, offscreen or window
  bool autopilot = false;
  std::uint64_t seed = 0;
  float noise = 0.0f;
  int width = 1280;
  int height = 720;
  std::string safeArea;  // "" for none
  std::string audio = "auto";
  std::string ads;  // "" for the settings' choice
  std::optional<float> adFill;
  std::optional<float> adLatency;
  std::vector<std::string> adFail;
  bool adKey = false;  // an ad app key came from the environment

  /// Set: the recording starts at the level's load (`level`), its settings,
  /// frames, times and input counted from there; the input keeps the
  /// session's frame numbers, which the restored clock continues.
  std::optional<Checkpoint> checkpoint;

  std::vector<RecordedSetting> settings;
  std::vector<RecordedDataFile> dataFiles;
  /// The frame time of every frame, in runs; they add up to `frames`.
  std::vector<FrameTimes> frameTimes;
  long long frames = 0;
  /// What the input service received, as input-script lines ("frame N ...").
  std::vector<std::string> input;
  /// The line of the file each input line came from, so that an input error
  /// names the recording's own line (empty for a recording made in memory).
  std::vector<int> inputLines;

  RecordedOutcome outcome;
  GhostTrack track;
};

/// FNV-1a (64 bit) of a file's bytes: enough to see that a level changed.
std::uint64_t DataFileHash(std::string_view bytes);

/// Text taken from a recording, fit for a one-line message: control bytes
/// (a line break in a quoted text, say) are shown escaped.
std::string OneLine(std::string_view text);

/// The whole file's text.
std::string Format(const RaceRecording& recording);

/// Which game versions' recordings a reader takes: a replay needs its own
/// version's, a ghost only the hero's path, which any version drew alike.
enum class GameVersions { OwnOnly, Any };

/// Reads a recording's text; `shownFile` names it in the reason. Refuses
/// another format, and another game version unless told (reason names the line).
std::optional<RaceRecording> Parse(std::string_view text, const std::string& shownFile, std::string& reason,
                                   GameVersions versions = GameVersions::OwnOnly);

/// Reads a recording from a file (only a regular file, never blocking).
std::optional<RaceRecording> Read(const std::string& path, std::string& reason,
                                  GameVersions versions = GameVersions::OwnOnly);

/// Writes the recording crash-safe: a temporary file in the same folder,
/// flushed to disk, then renamed over `path`. Returns false with a reason.
bool Write(const RaceRecording& recording, const std::string& path, std::string& reason);

/// The entries of a settings file's text. None when the text does not read
/// as a settings file: the store then starts from its defaults as well.
std::vector<RecordedSetting> ReadSettingsText(std::string_view text);
/// A settings file holding exactly these entries.
std::string SettingsText(const std::vector<RecordedSetting>& settings);

/// `<dataDir>/replays` ("" = the settings store's folder).
std::string ReplayFolder(const std::string& dataDir);
/// `<dataDir>/replays/best-level<N>.cdreplay`.
std::string BestRecordingPath(const std::string& dataDir, int level);

/// The hero track of the level's best run. No best run yet: nullopt with an
/// empty reason. A broken file, one of another format, or one raced on other
/// data than the files of that name the engine has read so far (the level
/// changed since): nullopt with the one-line reason. Another game version's
/// run is fine as long as the level is the same.
std::optional<GhostTrack> LoadBestGhost(const std::string& dataDir, int level, std::string& reason);

}  // namespace cd::replay
