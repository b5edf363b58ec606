#pragma once
// Stretches a mesh along its local z to follow a helper object and hands the
// same stretch to its shader as "_ScaleU", so a stretched road or wall keeps
// the scale of its texture. Per-renderer parameters: meshes that share one
// material each keep their own stretch without copies of the material.
//
// There is no scene editor to run it while a level is laid out, so it also
// follows the helper when the scene wakes: the stretch is in place before the
// first physics step.
//
// A helper almost never moves in a race, and a big level has hundreds of
// these: after following, a scaler sleeps (disabled, so the frame does not
// call it) until its helper's own placement changes. The helper it listens
// to is the one it had when it last ran; a sleeping scaler given another
// helper in code follows it once something enables it again. A script that
// turns a scaler off after enabling it keeps it off.

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace cd {
class MeshRenderer;
}

class ScaleUV : public cd::Component, public cd::PlacementListener {
  CD_COMPONENT(ScaleUV)
 public:
  ~ScaleUV() override;

  /// Its local position's z is the length to follow.
  cd::Ref<cd::GameObject> _helper;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  void PlacementChanged(cd::GameObject& moved) override;

 private:
  void FollowHelper();
  void Listen();
  void StopListening();

  cd::Ref<cd::MeshRenderer> rend;
  cd::MaterialPropertyBlock props;
  float zOld = 0.0f;                 // the helper's z applied last
  cd::Ref<cd::GameObject> listened;  // the helper whose moves wake it
  bool sleeping = false;             // disabled by itself, not by a script (copied with it)
};
