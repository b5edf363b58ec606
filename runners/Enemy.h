#pragma once
// The older scripted opponent: runs forward at a fixed speed, climbs walls
// tagged "Vertical" straight up, and eases into the lane of the EnemyLeft or
// EnemyRight trigger it is inside. It never collides with the registry's hero.
// The rail-driven MoveHero opponent replaced it in the race levels; the
// prototype scene still races it.

#include "platform/core/Component.h"

namespace cd {
class Animator;
class Rigidbody;
}  // namespace cd

class Enemy : public cd::Component {
  CD_COMPONENT(Enemy)
 private:
  float upSpeed = 1.2f;

 public:
  cd::Ref<cd::Animator> anima;
  bool turnLeftEnemy = false;
  bool turnRightEnemy = false;
  /// Forward speed and lane-easing rate: 0 on a wall, 10 off it.
  float enemySpeed = 10.0f;
  /// Origin of the wall ray.
  cd::Ref<cd::GameObject> ray;

  void Start() override;
  void Update() override;

  bool isWall() const { return _isWall; }
  bool isRun() const { return _isRun; }

 private:
  void EaseIntoLane(float laneX);
  bool WallAhead() const;
  void Climb();
  void Run();

  cd::Ref<cd::Rigidbody> _rb;
  bool _isWall = false;
  bool _isRun = false;
};
