#pragma once
// The finish line: the first runner through wins. Advances the level, writes
// "YOU WIN" or "YOU LOSE" into the result panel and shows it 2 s later; on a
// win the confetti plays and the opponent is put on the line after 1 s; on a
// loss the hero turns sad and the rail camera takes the closing shot.

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace cd {
class Text;
}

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
  /// The result panel's best-time line (optional): "BEST 30.80 s", marked
  /// when this race set it.
  cd::Ref<cd::Text> bestText;

  /// The level is frozen behind the tap until the race starts, so game time
  /// since this frame is the race time.
  void Start() override;

  void OnTriggerEnter(cd::Collider* other) override;

  /// Shows the result panel after 2 s of game time.
  cd::Routine Wait();
  /// Puts the opponent on the finish after 1 s of game time.
  cd::Routine Enemy();

  /// The race's time once a runner of it has finished, in whole hundredths of
  /// a second: rounded once, here, so that the best time kept and every
  /// place that shows the race time agree.
  std::optional<double> raceSeconds() const { return raceSeconds_; }

 private:
  void Win();
  void Lose(MoveHero& hero);
  /// Keeps the race time as the level's best when it beats it, and shows it.
  void RecordBest(int level, bool won);

  double startTime_ = 0;
  std::optional<double> raceSeconds_;
};

/// The stop zone behind the finish: runners stop and dance; the hero also
/// hands the view to the rail camera, looking at itself.
class StopOnFinish : public cd::Component {
  CD_COMPONENT(StopOnFinish)
 public:
  bool isFinish = false;

  void OnTriggerEnter(cd::Collider* other) override;
};
