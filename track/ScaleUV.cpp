/*
 * Copies the helper's local z into the mesh's z scale and the shader, then disables itself until
 * the helper reports a move. Awake applies the stretch and subscribes; PlacementChanged re-enables
 * the component, and the next Update follows once and sleeps again.
 */
#include "track/ScaleUV.h"

#include "platform/core/ComponentType.h"
#include "platform/render/MeshRenderer.h"

CD_REGISTER_COMPONENT(ScaleUV)

void ScaleUV::Describe(cd::TypeBuilder<ScaleUV>& t) {
  t.Field("_helper", &ScaleUV::_helper)
      .Field("rend", &ScaleUV::rend)
      .Field("zOld", &ScaleUV::zOld)
      .Field("sleeping", &ScaleUV::sleeping);
}

// OnDestroy unsubscribes too; whichever runs second finds listened empty and does nothing.
ScaleUV::~ScaleUV() { StopListening(); }

void ScaleUV::Awake() {
  rend = cd::Ref<cd::MeshRenderer>(GetComponent<cd::MeshRenderer>());
  props.Clear();
  FollowHelper();
  Listen();
}

// If a script switches the scaler off before its next Update, sleeping is still false and
// PlacementChanged leaves it off.
void ScaleUV::OnEnable() { sleeping = false; }

void ScaleUV::Update() {
  if (_helper.get() != listened.get()) {  // a helper given in code
    StopListening();
    Listen();
  }
  FollowHelper();
  setEnabled(false);
  sleeping = true;
}

void ScaleUV::OnDestroy() { StopListening(); }

void ScaleUV::PlacementChanged(cd::GameObject&) {
  if (sleeping) setEnabled(true);
}

void ScaleUV::Listen() {
  if (!_helper) return;
  // Remembered separately from _helper, so StopListening unsubscribes from the right object after
  // _helper is reassigned.
  listened = _helper;
  listened->AddPlacementListener(this);
}

void ScaleUV::StopListening() {
  if (cd::GameObject* go = listened.get()) go->RemovePlacementListener(this);
  listened = cd::Ref<cd::GameObject>();
}

void ScaleUV::FollowHelper() {
  // Both are expected in the scene data; without them there is nothing to follow.
  if (!_helper || !rend) return;
  const float z = _helper->localPosition().z;
  if (z == zOld) return;
  static const cd::MaterialPropertyId scaleU = cd::MaterialPropertyId::Of("_ScaleU");
  props.SetFloat(scaleU, z);
  rend->SetPropertyBlock(props);
  gameObject()->setLocalScale({1.0f, 1.0f, z});
  zOld = z;
}
