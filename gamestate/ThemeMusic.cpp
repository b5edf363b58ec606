/*
 * Plays the current theme's track and polls the game state every frame for a new theme number.
 * playing_ holds the number last applied, so the music call is made on a change, not on every
 * frame.
 */
#include "gamestate/ThemeMusic.h"

#include <algorithm>

#include "gamestate/GameManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(ThemeMusic)

void ThemeMusic::Describe(cd::TypeBuilder<ThemeMusic>& t) { t.Field("tracks", &ThemeMusic::tracks); }

std::string ThemeMusic::TrackFor(int theme) const {
  if (tracks.empty()) return {};
  // Theme 0 gives -1, clamped to the first track; with three tracks, theme 5 gives 4, clamped to
  // index 2.
  int index = std::clamp(theme - 1, 0, static_cast<int>(tracks.size()) - 1);
  return tracks[static_cast<std::size_t>(index)];
}

void ThemeMusic::Start() { Apply(); }

void ThemeMusic::Update() {
  int theme = GameManager::Instance ? GameManager::Instance->CamNumber() : 0;
  if (theme != playing_) Apply();
}

void ThemeMusic::Apply() {
  // Recorded before the track is looked up, so an empty track list is not retried on every frame.
  playing_ = GameManager::Instance ? GameManager::Instance->CamNumber() : 0;
  std::string track = TrackFor(playing_);
  if (!track.empty()) cd::Audio::PlayMusic(track);
}
