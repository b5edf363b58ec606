#pragma once
// The music of the colour theme: one looping track per theme, switched when
// the theme changes. The same track goes on without a restart across scene
// loads, since every level scene asks for the track that already plays.

#include <string>
#include <vector>

#include "platform/core/Component.h"

class ThemeMusic : public cd::Component {
  CD_COMPONENT(ThemeMusic)
 public:
  /// Track names for themes 1, 2, 3 (theme 0, none chosen yet, plays the first).
  std::vector<std::string> tracks;

  void Start() override;
  void Update() override;

  /// The track for a theme number; "" without tracks.
  std::string TrackFor(int theme) const;

 private:
  void Apply();
  int playing_ = -1;
};
