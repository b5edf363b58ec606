/*
 * Copies the engine's clock, the game state object's camera, mouse and race-time values and, where
 * they can be captured, the ads' state into a checkpoint, and writes them back. Apart from bootDt,
 * which is only stored here, the two functions mirror each other, so a value added to one belongs
 * in the other too. Taking can refuse; restoring skips the game values when there is no game state
 * object.
 */
#include "app/LevelCheckpoint.h"

#include "ads/Advertising.h"
#include "gamestate/GameManager.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace cd::app {

namespace {

using Modules::Advertising::Advertising;

bool InputHeld() {
  for (int button = 0; button < Input::detail::kMouseButtons; ++button) {
    if (Input::GetMouseButton(button)) return true;
  }
  if (Input::touchCount() > 0) return true;
  for (std::size_t k = 1; k < Input::detail::kKeyCount; ++k) {
    if (Input::GetKey(static_cast<Key>(k))) return true;
  }
  return false;
}

}  // namespace

std::optional<replay::Checkpoint> TakeCheckpoint(Engine& engine, long long frame, float bootDt) {
  GameManager* game = GameManager::Instance.get();
  if (!game || InputHeld()) return std::nullopt;
  // Ads that cannot tell their state may still be cut at rest, where a
  // replay's own start reaches the same state (RestoreCheckpoint).
  std::optional<Modules::Advertising::AdsCheckpoint> ads = Advertising::Capture();
  // A captured ads state lifts both conditions: a full-screen ad on show refuses the checkpoint
  // only when the capture came back empty.
  if (!ads && (AdSdk::FullScreenAdShowing() || !Advertising::AtRest())) return std::nullopt;
  const TimeState& t = engine.time();
  replay::Checkpoint c;
  c.ads = std::move(ads);
  c.fromFrame = frame;
  c.bootDt = bootDt;
  c.time = t.time;
  c.unscaledTime = t.unscaledTime;
  c.fixedTime = t.fixedTime;
  c.accumulator = t.accumulator;
  c.deltaTime = t.deltaTime;
  c.unscaledDeltaTime = t.unscaledDeltaTime;
  c.timeScale = t.timeScale;
  c.fixedDeltaTime = t.fixedDeltaTime;
  c.camNumber = game->CamNumber();
  c.activeCam = game->isActiveCam();
  c.endingDue = game->endingDue();
  c.mouseSpeed = game->mouseSpeed;
  const std::vector<float>& times = game->raceTimes();
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Slots count from 0 and levels from 1, and negative slots are left out: {-1, 41.5} is kept as
    // the one pair (2, 41.5).
    if (times[i] >= 0.0f) c.raceTimes.emplace_back(static_cast<int>(i) + 1, times[i]);
  }
  return c;
}

void RestoreCheckpoint(const replay::Checkpoint& c, Engine& engine) {
  TimeState& t = engine.time();
  t.time = c.time;
  t.unscaledTime = c.unscaledTime;
  t.fixedTime = c.fixedTime;
  t.accumulator = c.accumulator;
  t.deltaTime = c.deltaTime;
  t.unscaledDeltaTime = c.unscaledDeltaTime;
  t.timeScale = c.timeScale;
  t.fixedDeltaTime = c.fixedDeltaTime;
  t.frameCount = c.fromFrame;
  if (GameManager* game = GameManager::Instance.get()) {
    // The checkpoint lists only levels with a time, so without the clearing a time already held
    // for another level would survive.
    game->ClearRaceTimes();
    for (const auto& [level, seconds] : c.raceTimes) game->NoteRaceTime(level, seconds);
    game->setCamNumber(c.camNumber);
    game->setIsActiveCam(c.activeCam);
    game->setEndingDue(c.endingDue);
    game->mouseSpeed = c.mouseSpeed;
  }
  if (c.ads) Advertising::Restore(*c.ads);
  else Advertising::SettleStart();
}

}  // namespace cd::app
