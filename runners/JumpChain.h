#pragma once
// What the runner controller and the track elements read of the hero's jump
// logic: how many pad jumps it has chained. The jump logic itself lives above
// runners/ and track/ (jumping/Jumping) and implements this.

class JumpChain {
 public:
  virtual ~JumpChain() = default;
  /// Chained pad jumps: 1 after the first pad, 2 after the second, ...; 0 once
  /// the hero has rested on the road.
  virtual float JumpFactor() const = 0;
};
