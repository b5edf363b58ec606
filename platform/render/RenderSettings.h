#pragma once
// The scene's environment: fog, ambient and the directional light. A scene holds
// one RenderSettings component; its values are applied when it wakes, and the
// game changes the fog through the static setters. The values in force stay
// until another RenderSettings wakes or a setter changes them: a scene without
// one keeps the look of the scene before it. Fog is linear in the distance
// from the camera, from fogStart (none) to fogEnd (only fog).

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace cd {

/// The environment an engine starts with, before any RenderSettings wakes;
/// a RenderSettings component's fields start at the same values.
struct RenderEnvironment {
  bool fog = true;
  Color fogColor = Color(0.8f, 0.9f, 1.0f);
  float fogStart = 20.0f;
  float fogEnd = 120.0f;
  Color ambient = Color(0.45f, 0.45f, 0.5f);
  Color lightColor = Color(1.0f, 0.97f, 0.9f);
  Vector3 lightDirection = Vector3(-0.4f, -1.0f, 0.6f);
};

class RenderSettings : public Component {
  CD_COMPONENT(RenderSettings)
 public:
  bool fog = RenderEnvironment{}.fog;
  Color fogColor = RenderEnvironment{}.fogColor;
  float fogStart = RenderEnvironment{}.fogStart;
  float fogEnd = RenderEnvironment{}.fogEnd;
  Color ambient = RenderEnvironment{}.ambient;
  Color lightColor = RenderEnvironment{}.lightColor;
  Vector3 lightDirection = RenderEnvironment{}.lightDirection;

  void Awake() override;

  // The values in force (the last RenderSettings woken, or changed since).
  static Color FogColor();
  static void SetFogColor(Color c);
  static bool FogEnabled();
  static float FogStart();
  static float FogEnd();
  static Color Ambient();
  static Color LightColor();
  static Vector3 LightDirection();
  static void SetFog(bool enabled, float start, float end);
  static void SetAmbient(Color c);
  static void SetLight(Color color, Vector3 direction);
};

}  // namespace cd
