#pragma once
// Marker components without fields or behaviour: the colour themes find the
// meshes to recolour by them, and EndGame marks the end of a level.

#include "platform/core/Component.h"

/// On bend meshes.
class Bend : public cd::Component {
  CD_COMPONENT(Bend)
};

/// On threshold objects with a skinned mesh in their hierarchy.
class Threshold : public cd::Component {
  CD_COMPONENT(Threshold)
};

/// On the finish line's meshes.
class FinishMesh : public cd::Component {
  CD_COMPONENT(FinishMesh)
};

/// Has no behaviour at all.
class EndGame : public cd::Component {
  CD_COMPONENT(EndGame)
};
