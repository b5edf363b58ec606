#pragma once
// What a race takes over from its session at its level's load
// (replay::Checkpoint): taken by the session's recorder at the end of the
// frame a level scene loaded in, put back by a replay at the same point of
// its own run, before the level's first update.

#include <optional>

#include "replay/RaceRecording.h"

namespace cd {
class Engine;
}

namespace cd::app {

/// The checkpoint now, the session having run `frame` frames, the first of
/// `bootDt` seconds. None without the game state object, or while something
/// a checkpoint cannot hold is under way: a held key, button or finger; ads
/// that cannot tell their state (Advertising::Capture) and are not at rest.
std::optional<replay::Checkpoint> TakeCheckpoint(Engine& engine, long long frame, float bootDt);

/// Puts the checkpoint back at the end of the frame the replay's level
/// scene loaded in, the ads' state with it (or, for a checkpoint without
/// it, the ad network answers its start at once).
void RestoreCheckpoint(const replay::Checkpoint& checkpoint, Engine& engine);

}  // namespace cd::app
