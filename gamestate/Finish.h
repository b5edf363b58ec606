#pragma once
// The finish line: the first runner through wins. Advances the level, writes
// "YOU WIN" or "YOU LOSE" into the result panel and shows it 2 s later; on a
// win the confetti plays and the opponent is put on the line after 1 s; on a
// loss the hero turns sad and the rail camera takes the closing shot.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class MoveHero;

class Finish : public cd::Component {
  CD_COMPONENT(Finish)
 public:
  /// A runner has crossed; what makes the second runner the loser.
  bool Victory = false;
  bool isComplete = false;
  bool isCompleteEnemy = false;
  /// Jingles of the result, by sound name ("" for none).
  std::string winSound = "win";
  std::string loseSound = "lose";

  void OnTriggerEnter(cd::Collider* other) override;

  /// Shows the result panel after 2 s of game time.
  cd::Routine Wait();
  /// Puts the opponent on the finish after 1 s of game time.
  cd::Routine Enemy();

 private:
  void Win();
  void Lose(MoveHero& hero);
};

/// The stop zone behind the finish: runners stop and dance; the hero also
/// hands the view to the rail camera, looking at itself.
class StopOnFinish : public cd::Component {
  CD_COMPONENT(StopOnFinish)
 public:
  bool isFinish = false;

  void OnTriggerEnter(cd::Collider* other) override;
};
