#pragma once
// An animator controller asset (assets/animators/NAME.yaml, loader kind
// "animator"): trigger and bool parameters, states that play clips, the
// default state, transitions with conditions, exit times and cross-fades,
// state behaviours, and the clips themselves. One controller is shared by
// every animator that names it; each animator keeps its own parameters,
// state and behaviour copies. The file format is in docs/animation.md.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Asset.h"

namespace cd {

enum class ParameterKind { Trigger, Bool };

struct AnimatorParameter {
  std::string name;
  ParameterKind kind = ParameterKind::Trigger;
  bool defaultValue = false;  // bools only
};

struct AnimatorCondition {
  int parameter = -1;  // index into parameters()
  bool value = true;   // bools: the value wanted; triggers: always true
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  float exitTime = -1.0f;                     // normalised clip time it waits for; < 0: none
  float duration = 0.0f;                      // cross-fade in seconds
  /// Whether a transition into the state the animator is already in
  /// re-enters it (clip from the start, behaviours told again). Without it
  /// the transition only consumes its triggers.
  bool restart = false;
  int line = 0;  // in the file, for messages
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // index into clips(); -1: holds the bind pose
  float speed = 1.0f;
  std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;  // prototypes
  std::vector<int> transitions;                                    // indices of its own transitions, in file order
};

class AnimatorController : public Asset {
 public:
  /// Parses controller text; `shownFile` names it in messages. Throws
  /// DataError (FILE:LINE:COLUMN: reason) for the first problem found.
  static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& shownFile);

  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  /// Transitions from any state, in file order; checked before a state's own.
  const std::vector<int>& anyStateTransitions() const { return anyState_; }
  const std::vector<AnimationClip>& clips() const { return clips_; }
  /// Every bone name that a clip animates; clips refer to them by index.
  const std::vector<std::string>& bones() const { return bones_; }
  int defaultState() const { return defaultState_; }

  /// Index of the state, or -1.
  int FindState(std::string_view name) const;
  /// Index of the parameter of that kind, or -1.
  int FindParameter(std::string_view name, ParameterKind kind) const;
  const AnimationClip* FindClip(std::string_view name) const;

 private:
  friend class ControllerParser;

  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<int> anyState_;
  std::vector<AnimationClip> clips_;
  std::vector<std::string> bones_;
  int defaultState_ = 0;
};

}  // namespace cd
